#pragma once
// Work of many independent items spread over a few threads: the calling thread and up to
// `threads` - 1 more take the items one after another until none is left.
//
//   ForEachSideBySide(pieces.size(), 8, [&](qsizetype i) { pieces[i] = pack(i); });
//
// It returns when every item is done. When no further thread can be started, the threads
// there are do all of it.
#include <QtGlobal>
#include <functional>

// At most `threads` threads, and never more than the machine's cores or the items.
void ForEachSideBySide(qsizetype count, unsigned threads, const std::function<void(qsizetype)>& work);

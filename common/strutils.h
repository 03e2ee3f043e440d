#pragma once
// Free routines on texts that the whole program uses. Positions and counts are 1-based, as
// the callers were written for; a text may hold any character, zero included. Where bytes
// leave the program (streams, files) they are windows-1251.
#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include "common/format.h"

// A file name that a document or a container carries, as a name inside a folder the program
// chose: only the part after the last "/" or "\" ("C:\a\b.pdf" gives "b.pdf"), without
// characters below code 32. Empty, "." and ".." give an empty text, under which the caller
// writes nothing.
QString SafeAttachmentName(const QString& name);

// Words, fields and tokens. Delimiter sets are given as a text of the delimiter characters.
QString ExtractWord(int n, const QString& s, const QString& delimiters);
QString ExtractQuotedWord(int n, const QString& s, const QString& delimiters);
QString ExtractWordDef(int n, const QString& s);
QString ExtractToken(const QString& s, int n, QChar sep);
int CountChar(const QString& s, QChar c);
QString ReplaceAll(const QString& s, const QString& oldText, const QString& newText);
// Latin letters compare without letter case; there is no backtracking and a mask that is used
// up matches a prefix of the text ("ABCD" matches "AB").
bool MatchWildcard(const QString& text, const QString& mask);

// The text quoted at position i (0-based, at the opening quote, which may be any character),
// a doubled quote inside standing for one. On return i is past the closing quote; false when
// the text ends before one.
bool ReadQuotedText(const QString& s, qsizetype& i, QString& text);

// Comma text: items separated by the delimiter or by blanks (characters up to the space, zero
// included), double quotes group an item and "" is a quote inside them. Blanks around a
// delimiter do not count, two delimiters in a row leave an empty item between them and one at
// the end an empty last item.
QStringList SplitCommaText(const QString& s, QChar delimiter = u',');
// How a list of exactly one empty item is written: as nothing (and so read back as no item),
// or as two double quotes, as the mail files have it.
enum class SingleEmptyItem { AsNothing, AsQuotes };
// The items joined by the delimiter, each quoted when it holds a blank, the delimiter or a quote.
QString JoinCommaText(const QStringList& items, QChar delimiter = u',', SingleEmptyItem single = SingleEmptyItem::AsNothing);
// Items "name=value": the index of the first item whose part before its first "=" is the
// name, letter case ignored (Cyrillic included); -1 when none is.
qsizetype IndexOfCommaTextName(const QStringList& items, const QString& name);
// That item's value (the rest after its "="); empty when there is no such item.
QString CommaTextValue(const QStringList& items, const QString& name);
// Puts "name=value" in that item's place, or appends it when there is none.
void SetCommaTextValue(QStringList& items, const QString& name, const QString& value);

// Texts that statements store and checksums cover: every double quote becomes the closing
// curly double quote (0x94 of windows-1251), so that stored texts never carry a plain one.
QString CurlyDoubleQuotes(const QString& s);
// The statement literal of such a text: curly double quotes, single quotes doubled, the whole
// in single quotes.
QString QuotedSqlText(const QString& s);

// Quotes and single characters.
QString UnquoteStr(const QString& s);
QString StripQuotes(const QString& s);
// Without the blanks and control characters (codes up to 32) at both ends.
QString TrimBlanks(const QString& s);
QString TrimChar(const QString& s, QChar c);
QString RemoveChar(const QString& s, QChar c);
QString AddTrailingChar(const QString& s, QChar c);
QString ReplicateChar(QChar c, int count);
QString PadLeft(const QString& s, QChar c, int width);
QString LeftPadChar(const QString& s, QChar c, quint8 length);

// Numbers.
int HexToInt(const QString& s);
int HexToIntDef(const QString& s, int def);
bool IsInteger(const QString& s);
// The value of an integer text as IsInteger accepts it; def for any other text.
int StrToIntDef(const QString& s, int def);
bool IsNumber(const QString& s);
// The digits 0-9, at least one, with an optional leading "-" (unlike IsNumber, a lone "-" is
// none): the temporary keys of data lists and the row numbers of XML templates.
bool IsWholeNumber(const QString& s);
bool IsDecimalNumber(const QString& s);
QString NormalizeNumberText(const QString& s);
QString NormalizeNumberTextFS(const QString& s, const TFormatSettings& fs);
QString FormatMoneyText(const QString& s, QChar sep);
QString GroupFromRight(const QString& s, QChar sep, int size);
QString SplitIntoGroups(const QString& s, int n);

// Texts, streams and files.
void StrToStream(const QString& s, QIODevice& stream);
QString StreamToStr(QIODevice& stream);
// Written to a temporary name beside the file and renamed into place; false when that fails.
bool SaveStrToFile(const QString& s, const QString& fileName);
// Reads up to and including the delimiter; false, with the position at the end, when the
// delimiter does not occur.
bool ReadStreamToDelim(QIODevice* stream, const QByteArray& delim, bool fromStart, QByteArray& text);

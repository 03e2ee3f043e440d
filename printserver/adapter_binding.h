#pragma once
// The print server's side of the adapter library for the program's lifetime: loaded from the
// program folder before any window exists, with the viewers' flavours of the card and the
// signature list (the defaults), and released at the end. Without the library every wrapper
// gives empty results, and documents are still prepared with them.
namespace brinly {

class PrintServerAdapter {
 public:
  PrintServerAdapter();
  ~PrintServerAdapter();
  PrintServerAdapter(const PrintServerAdapter&) = delete;
  PrintServerAdapter& operator=(const PrintServerAdapter&) = delete;
};

}  // namespace brinly

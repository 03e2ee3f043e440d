#pragma once
// The main program's side of the adapter library for the program's lifetime: the library is
// loaded from the program folder before the main window exists, and the main program's
// flavours of the card (organisation and domain names without "<", ">" and "&") and of the
// signature list are chosen. The library's own copies of those classes keep their defaults.
class MainProgramAdapter {
 public:
  MainProgramAdapter();
  ~MainProgramAdapter();
  MainProgramAdapter(const MainProgramAdapter&) = delete;
  MainProgramAdapter& operator=(const MainProgramAdapter&) = delete;
};

// A stand-in of the document viewer. Each run writes "lumbrel-run-<pid>.txt" beside the
// program (the folder of argv[0]): its arguments, one "ARG " line each, and which table files
// of the container existed when it started ("SEEN p_=0 p1=0 p2=1"); a copy of the container it
// was given goes to "lumbrel-run-<pid>.container". The word in "lumbrel.mode" beside it says
// what else it does:
//   record   nothing more (also without the file);
//   split    the viewer's file steps for a table of more than 3500 records: a first run makes
//            the table file, splits it into two halves, keeps the second and lives on a while;
//            a run that finds the second half takes it over;
//   nosplit  makes the table file, removes it again and ends without splitting.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

void writeFile(const fs::path& path, const std::string& bytes) {
  const fs::path temp = path.parent_path() / ("." + path.filename().string() + ".tmp");
  {
    std::ofstream out(temp, std::ios::binary);
    out << bytes;
  }
  fs::rename(temp, path);
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The viewer's base of the table files: six characters, a short name padded with "_".
std::string tableBase(const std::string& name) {
  const std::string six = name.substr(0, 6);
  if (six.size() >= 6 && six[5] == '.') return six.substr(0, 5) + "_";
  if (six.size() >= 5 && six[4] == '.') return six.substr(0, 4) + "__";
  if (six.size() >= 4 && six[3] == '.') return six.substr(0, 3) + "___";
  return six;
}

// The container path of the "-FI" argument without the viewer's suffix.
std::string containerPath(const std::string& value) {
  const auto ends = [&](const char* s) { return value.size() >= 3 && value.compare(value.size() - 3, 3, s) == 0; };
  if (ends("###") || ends("#+#")) return value.substr(0, value.size() - 3);
  const auto save = value.find("#++");
  return save == std::string::npos ? value : value.substr(0, save);
}

}  // namespace

int main(int argc, char** argv) {
  // Started detached, it may outlive the test: it must not hold the test runner's output open.
  std::freopen("/dev/null", "r", stdin);
  std::freopen("/dev/null", "w", stdout);
  std::freopen("/dev/null", "w", stderr);
  const fs::path self = fs::absolute(argv[0]);
  const fs::path dir = self.parent_path();
  std::string mode = "record";
  {
    std::ifstream m(dir / "lumbrel.mode");
    if (m) m >> mode;
  }
  std::string container;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("-FI", 0) == 0) container = containerPath(a.substr(3));
  }
  const fs::path file(container);
  const fs::path base = file.parent_path() / tableBase(file.filename().string());
  const auto table = [&](const char* suffix) { return fs::path(base.string() + suffix); };

  const std::string id = std::to_string(::getpid());
  std::ostringstream record;
  for (int i = 1; i < argc; ++i) record << "ARG " << argv[i] << "\n";
  record << "SEEN p_=" << fs::exists(table("p_.DBF")) << " p1=" << fs::exists(table("p1.DBF"))
         << " p2=" << fs::exists(table("p2.DBF")) << "\n";
  if (!container.empty() && fs::exists(file)) writeFile(dir / ("lumbrel-run-" + id + ".container"), readFile(file));
  writeFile(dir / ("lumbrel-run-" + id + ".txt"), record.str());

  if (container.empty()) return 0;
  if (mode == "split") {
    if (fs::exists(table("p2.DBF"))) {
      fs::remove(table("p_.DBF"));
      fs::rename(table("p2.DBF"), table("p_.DBF"));
      sleepMs(100);
      fs::remove(table("p_.DBF"));
      return 0;
    }
    writeFile(table("p_.DBF"), "table");
    sleepMs(100);
    writeFile(table("p1.DBF"), "first half");
    writeFile(table("p2.DBF"), "second half");
    fs::remove(table("p_.DBF"));
    fs::copy_file(table("p1.DBF"), table("p_.DBF"));
    sleepMs(400);  // reading the first half
    fs::remove(table("p_.DBF"));
    fs::remove(table("p1.DBF"));
    sleepMs(1500);  // the window shows the first half
  } else if (mode == "nosplit") {
    writeFile(table("p_.DBF"), "table");
    sleepMs(200);
    fs::remove(table("p_.DBF"));
  }
  return 0;
}

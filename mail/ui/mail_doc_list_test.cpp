// The list of incoming office documents over real folders: the mail data module's refresh
// shows and hides the one window, the documents move into the treasury listener's archive
// and open there, or move to a chosen name, and a move that never completes is given up on
// the test's clock.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListView>

#include "common/process_fake.h"
#include "core/mail_services.h"
#include "mail/mail_data.h"
#include "mail/ui/mail_windows.h"
#include "mail/ui/mail_doc_list.h"
#include "tools/testsupport/file_dialog_answerer.h"
#include "tools/testsupport/testsupport.h"

// Readable texts in the failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

class MailDocListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::EnsureApplication();
    in = dir.file(QStringLiteral("Mail/In"));
    arch = dir.file(QStringLiteral("Mail/Arch"));
    QDir().mkpath(in);
    data = std::make_unique<TMailData>(nullptr, clock);
    data->Mail()->SetInFolders({in});
    data->Mail()->ArchivePath = arch;
    BindMailDocList(*data, clock);
  }
  void TearDown() override {
    data.reset();
    EXPECT_EQ(MailDocListWindow(), nullptr) << "the window goes with the module";
  }
  QString Touch(const QString& name) {
    const QString path = in + u'/' + name;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("document");
    return path;
  }
  // The window after a refresh, with its waits on the test's clock.
  TFrmMailDocList& Refresh() {
    data->RefreshMailDocList();
    TFrmMailDocList* w = MailDocListWindow();
    EXPECT_NE(w, nullptr);
    w->WaitPause = [this](int ms) { clock.advanceMs(ms); };
    return *w;
  }
  void Select(TFrmMailDocList& w, const QString& path) {
    w.ListFiles->setCurrentIndex(w.Model.index(int(w.Model.stringList().indexOf(path))));
  }
  QStringList Opened() const {
    QStringList paths;
    for (const RecordingProcessLayer::Call& c : processes.calls)
      if (c.kind == QLatin1String("open")) paths << c.program;
    return paths;
  }

  testsupport::TempDir dir;
  ManualClock clock;
  RecordingProcessLayer processes;
  QString in, arch;
  std::unique_ptr<TMailData> data;
};

TEST_F(MailDocListTest, ADocumentInTheIncomingFolderShowsTheOneWindowOnTopWithoutTheFocus) {
  data->RefreshMailDocList();
  EXPECT_EQ(MailDocListWindow(), nullptr) << "no window while there is nothing to show";
  const QString letter = Touch(QStringLiteral("letter.docx"));
  Touch(QStringLiteral("packet.130"));
  TFrmMailDocList& w = Refresh();
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(w.windowTitle(), QStringLiteral("Список документов"));
  EXPECT_TRUE(w.windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(w.testAttribute(Qt::WA_ShowWithoutActivating));
  EXPECT_EQ(w.Model.stringList(), QStringList{letter});
  EXPECT_EQ(w.SelectedPath(), letter) << "the first document is chosen";
  EXPECT_EQ(w.BtnCopy->text(), QStringLiteral("Перенести в архив и открыть"));
  EXPECT_EQ(w.BtnMove->text(), QStringLiteral("Перенести"));

  // The chosen document stays chosen through a refresh; the window is the same one.
  const QString plan = Touch(QStringLiteral("plan.xlsx"));
  Refresh();
  Select(w, plan);
  EXPECT_EQ(&Refresh(), &w);
  EXPECT_EQ(w.SelectedPath(), plan);

  QFile::remove(letter);
  QFile::remove(plan);
  Refresh();
  EXPECT_FALSE(w.isVisible()) << "an empty list hides the window";
  Touch(QStringLiteral("again.doc"));
  Refresh();
  EXPECT_TRUE(w.isVisible());
}

TEST_F(MailDocListTest, ToTheArchiveMovesTheDocumentAndOpensItThereAndTheLastOneHidesTheWindow) {
  const QString letter = Touch(QStringLiteral("letter.docx"));
  const QString plan = Touch(QStringLiteral("plan.xls"));
  TFrmMailDocList& w = Refresh();
  Select(w, plan);
  w.BtnCopy->click();
  EXPECT_FALSE(QFile::exists(plan));
  EXPECT_TRUE(QFile::exists(arch + QStringLiteral("/plan.xls"))) << "the archive folder is made when missing";
  EXPECT_EQ(Opened(), QStringList{arch + QStringLiteral("/plan.xls")});
  EXPECT_EQ(w.Model.stringList(), QStringList{letter});
  EXPECT_EQ(w.SelectedPath(), letter);
  EXPECT_TRUE(w.isVisible());

  w.BtnCopy->click();
  EXPECT_TRUE(QFile::exists(arch + QStringLiteral("/letter.docx")));
  EXPECT_EQ(w.Model.rowCount(), 0);
  EXPECT_FALSE(w.Model.Visible);
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(Opened().size(), 2);
}

TEST_F(MailDocListTest, MoveGoesToTheChosenNameWithTheDocumentsOwnExtension) {
  const QString out = dir.file(QStringLiteral("Out"));
  QDir().mkpath(out);
  const struct {
    const char* chosen;  // below Out; empty for a cancelled dialog
    const char* expected;
  } cases[] = {
      {"copy", "copy.docx"},
      {"other.txt", "other.docx"},
      {"report.v2.doc", "report.v2.docx"},
      {"", ""},
  };
  for (const auto& c : cases) {
    const QString letter = Touch(QStringLiteral("letter.docx"));
    TFrmMailDocList& w = Refresh();
    testsupport::FileDialogAnswerer dialog;
    if (*c.chosen) dialog.choose(out + u'/' + QLatin1String(c.chosen));
    else dialog.cancel();
    w.BtnMove->click();
    ASSERT_EQ(dialog.asked().size(), 1);
    EXPECT_EQ(dialog.asked()[0].mode, FileDialogRequest::Save);
    EXPECT_EQ(dialog.asked()[0].fileName, QStringLiteral("letter.docx"));
    EXPECT_EQ(dialog.asked()[0].filter, QStringLiteral("*.doc*|*.Doc*|*.*|*.*"));
    if (*c.chosen) {
      EXPECT_FALSE(QFile::exists(letter)) << c.chosen;
      EXPECT_TRUE(QFile::exists(out + u'/' + QLatin1String(c.expected))) << c.chosen;
      EXPECT_FALSE(w.isVisible()) << c.chosen;
    } else {
      EXPECT_TRUE(QFile::exists(letter));
      EXPECT_EQ(w.Model.stringList(), QStringList{letter});
      EXPECT_TRUE(w.isVisible());
    }
    EXPECT_TRUE(Opened().isEmpty()) << "a document moved elsewhere is not opened";
  }
}

TEST_F(MailDocListTest, AMoveThatNeverCompletesIsGivenUpAfterTenSecondsAndTheEntryStays) {
  const QString letter = Touch(QStringLiteral("letter.docx"));
  TFrmMailDocList& w = Refresh();
  int moves = 0;
  w.MoveFile = [&moves](const QString&, const QString&) { return ++moves, true; };
  testsupport::FileDialogAnswerer dialog;
  dialog.choose(dir.file(QStringLiteral("elsewhere.docx")));
  for (QPushButton* button : {w.BtnCopy, w.BtnMove}) {
    testsupport::MessageBoxAnswerer box;
    const QDateTime start = clock.now();
    button->click();
    const qint64 waited = start.msecsTo(clock.now());
    EXPECT_GE(waited, MovedFileWait::GiveUpMs) << button->objectName().toStdString();
    EXPECT_LT(waited, MovedFileWait::GiveUpMs + MovedFileWait::PollMs) << button->objectName().toStdString();
    ASSERT_EQ(box.asked().size(), 1);
    EXPECT_EQ(box.asked()[0].text, QStringLiteral("Не удалось переместить файл ") + letter + QStringLiteral("  "));
    EXPECT_EQ(w.Model.stringList(), QStringList{letter});
    EXPECT_TRUE(w.isVisible());
  }
  EXPECT_EQ(moves, 2);
  EXPECT_TRUE(Opened().isEmpty());

  // A move the file operation refused (it has told the user) is not waited for.
  w.MoveFile = [](const QString&, const QString&) { return false; };
  testsupport::MessageBoxAnswerer box;
  const QDateTime start = clock.now();
  w.BtnCopy->click();
  EXPECT_EQ(clock.now(), start);
  EXPECT_TRUE(box.asked().isEmpty());
  EXPECT_EQ(w.Model.rowCount(), 1);
}

TEST_F(MailDocListTest, NothingHappensWithoutAChosenDocumentOrArchive) {
  Touch(QStringLiteral("letter.docx"));
  TFrmMailDocList& w = Refresh();
  int moves = 0;
  w.MoveFile = [&moves](const QString&, const QString&) { return ++moves, true; };
  testsupport::FileDialogAnswerer dialog;
  w.ListFiles->selectionModel()->clearSelection();
  w.BtnCopy->click();
  w.BtnMove->click();
  EXPECT_EQ(moves, 0);
  EXPECT_TRUE(dialog.asked().isEmpty());

  w.SelectFirst();
  data->Mail()->ArchivePath.clear();
  testsupport::MessageBoxAnswerer box;
  w.BtnCopy->click();
  EXPECT_EQ(moves, 0);
  EXPECT_EQ(box.asked().size(), 1) << "a listener without an archive folder is told";
}

TEST(MovedFileWait, LooksAfterTheFirstPauseThenEveryPollUntilTheBound) {
  ManualClock clock;
  const QDateTime start = clock.now();
  const MovedFileWait wait(clock, [&clock](int ms) { clock.advanceMs(ms); });
  int looks = 0;
  EXPECT_TRUE(wait.Until([&looks] { return ++looks == 3; }));
  EXPECT_EQ(start.msecsTo(clock.now()), 500 + 2 * 200);
  // A clock that stands still: the pauses themselves add up to the bound.
  ManualClock still;
  looks = 0;
  EXPECT_FALSE(MovedFileWait(still, [](int) {}).Until([&looks] { return ++looks, false; }));
  EXPECT_EQ(looks, 49) << "at 500 ms and every 200 ms up to the first look past 10 s";
}

TEST(MailDocListDelegate, RowsAreWhiteYellowWhenChosenAndBlueWithTheFocus) {
  EXPECT_EQ(MailDocListDelegate::RowColor(false, false), QColor(Qt::white));
  EXPECT_EQ(MailDocListDelegate::RowColor(false, true), QColor(Qt::white));
  EXPECT_EQ(MailDocListDelegate::RowColor(true, false), QColor(255, 255, 0));
  EXPECT_EQ(MailDocListDelegate::RowColor(true, true), QColor(0xCB, 0xE0, 0xF6));
}

TEST_F(MailDocListTest, Screenshot) {
  Touch(QStringLiteral("Письмо казначейства.docx"));
  Touch(QStringLiteral("Реестр платежей.xlsx"));
  TFrmMailDocList& w = Refresh();
  QCoreApplication::processEvents();
  EXPECT_EQ(w.ListFiles->visualRect(w.Model.index(0)).height(), MailDocListDelegate::RowHeight);
  const QString shots = testsupport::BinDir() + QStringLiteral("/../test-output/mail-doc-list");
  QDir().mkpath(shots);
  const QImage image = w.grab().toImage();
  EXPECT_TRUE(image.save(shots + QStringLiteral("/doc-list.png")));
  // The chosen row is painted in the chosen colour.
  const QRect row = w.ListFiles->visualRect(w.Model.index(0));
  const QPoint inRow = w.ListFiles->viewport()->mapTo(&w, row.topRight() + QPoint(-4, 2));
  const QColor painted = image.pixelColor(inRow * image.devicePixelRatio());
  EXPECT_TRUE(painted == MailDocListDelegate::RowColor(true, false) || painted == MailDocListDelegate::RowColor(true, true))
      << painted.name().toStdString();
}

TEST(MailWindows, TheProgramsMailDataModuleDrivesTheDocumentWindow) {
  testsupport::EnsureApplication();
  MailServices* previous = InstalledMailServices();
  RegisterMailWindows();
  MailExchange().CreateMailData();
  ASSERT_NE(MailData, nullptr);
  EXPECT_TRUE(bool(MailData->MailDocList.OnChanged));
  MailExchange().FreeMailData();
  EXPECT_EQ(MailData, nullptr);
  SetMailServices(previous);
}

}  // namespace

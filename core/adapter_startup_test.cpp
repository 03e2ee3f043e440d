// The main program's start with the adapter library from its program folder.
#include <gtest/gtest.h>

#include "common/edoc_card.h"
#include "common/sign_list.h"
#include "common/vossel.h"
#include "core/adapter_startup.h"
#include "common/program_folder.h"
#include "tools/testsupport/testsupport.h"

namespace {

TEST(MainProgramAdapter, LoadsTheLibraryAndChoosesTheProgramsFlavours) {
  const QString folder = ProgramFolder();
  SetProgramFolder(testsupport::BinDir());
  {
    const MainProgramAdapter adapter;
    EXPECT_TRUE(AdapterLibrary().loaded());
    EXPECT_NE(AdapterLibrary().entries().CSFreeBuffer, nullptr);
    TOrgInfo org;
    org.SetOrgName(QStringLiteral("ООО \"Рога & <копыта>\""));
    EXPECT_EQ(org.OrgName(), QStringLiteral("ООО \"Рога  копыта\""));
    EXPECT_TRUE(signlist::SignListMainProgram());
  }
  EXPECT_FALSE(AdapterLibrary().loaded());
  SetCardStripsXmlChars(false);
  signlist::SetSignListMainProgram(false);
  // Without the library in the program folder the program starts all the same.
  SetProgramFolder(testsupport::BinDir() + QStringLiteral("/no-such-folder"));
  {
    const MainProgramAdapter adapter;
    EXPECT_FALSE(AdapterLibrary().loaded());
  }
  SetCardStripsXmlChars(false);
  signlist::SetSignListMainProgram(false);
  SetProgramFolder(folder);
}

}  // namespace

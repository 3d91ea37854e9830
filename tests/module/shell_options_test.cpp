// Where zentio-shell takes the session values and the password from.

#include "shell_options.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using zentio::shell::OptionsError;
using zentio::shell::parseShellOptions;
using zentio::shell::passwordFromOptions;
using zentio::shell::readPasswordFile;

// The mode is applied only after the content is written and closed, so a case can ask for a file
// its owner may only read. If the file cannot be opened the helper throws, which ends the test
// instead of letting it run on a missing file.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& content,
                  QFile::Permissions permissions) {
  QString path = dir.filePath(name);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write the test file");
  file.write(content);
  file.close();
  file.setPermissions(permissions);
  return path;
}

TEST(ShellOptions, ValuesComeFromOptionsInBothSpellings) {
  // Only --computer is joined to its value with an equals sign. The quotes inside the preset
  // filter belong to the value and must survive, and the empty text after --identity counts as a
  // value given, not a missing one.
  const auto o = parseShellOptions({"--protocol", "TCP", "--computer=srv:9000", "--user", "CNOMINA", "--permissions",
                                    "1CSSSSSSSSS", "--preset-filter", "\"AND A = 1\"", "--version-date",
                                    "2.1;2024-05-01", "--identity", "", "--offscreen", "--screenshot", "/tmp/x.png"});
  EXPECT_EQ(o.protocol, "TCP");
  EXPECT_EQ(o.computer, "srv:9000");
  EXPECT_EQ(o.user, "CNOMINA");
  EXPECT_EQ(o.permissions, "1CSSSSSSSSS");
  EXPECT_EQ(o.presetFilter, "\"AND A = 1\"");
  EXPECT_EQ(o.versionDate, "2.1;2024-05-01");
  EXPECT_EQ(o.identity, "");
  EXPECT_TRUE(o.offscreen);
  EXPECT_EQ(o.screenshot, "/tmp/x.png");
  // With no arguments at all the protocol falls back to DCOM.
  EXPECT_EQ(parseShellOptions({}).protocol, "DCOM");
}

TEST(ShellOptions, CommandLineWinsOverTheSettingsFile) {
  QTemporaryDir dir;
  const QString settings = writeFile(dir, "shell.ini", "[session]\nprotocol=TCP\ncomputer=a:1\nuser=U1\n",
                                     QFile::ReadOwner | QFile::WriteOwner);
  // --user stands before --settings, so a parser that simply let the last source win would yield
  // U1 here. Protocol and computer are given only in the file and must come through from it.
  const auto o = parseShellOptions({"--user", "U2", "--settings", settings});
  EXPECT_EQ(o.protocol, "TCP");
  EXPECT_EQ(o.computer, "a:1");
  EXPECT_EQ(o.user, "U2");
}

// The name becomes the suffix of the generated test's name, so it must be unique in the table and
// hold only letters, digits or underscores.
struct BadArguments {
  const char* name;
  QStringList arguments;
};

class ShellOptionsRefused : public testing::TestWithParam<BadArguments> {};

TEST_P(ShellOptionsRefused, WithAnError) {
  EXPECT_THROW(parseShellOptions(GetParam().arguments), OptionsError);
}

// The password is refused in both spellings, since other processes can often read a command line.
// In MissingValue nothing follows --user; in StrayWord --offscreen takes no value, so the x is
// left over.
INSTANTIATE_TEST_SUITE_P(Cases, ShellOptionsRefused,
                         testing::Values(BadArguments{"PasswordAsSeparateValue", {"--password", "x"}},
                                         BadArguments{"PasswordWithEquals", {"--password=x"}},
                                         BadArguments{"UnknownOption", {"--colour", "red"}},
                                         BadArguments{"MissingValue", {"--user"}},
                                         BadArguments{"StrayWord", {"--offscreen", "x"}},
                                         BadArguments{"MissingSettingsFile", {"--settings", "/nonexistent.ini"}}),
                         [](const testing::TestParamInfo<BadArguments>& row) { return std::string(row.param.name); });

TEST(ShellOptions, APasswordInTheSettingsFileIsRefused) {
  QTemporaryDir dir;
  // The file is readable by its owner alone, so its mode gives no ground for the refusal: the
  // password key does.
  const QString settings = writeFile(dir, "shell.ini", "[session]\npassword=x\n", QFile::ReadOwner | QFile::WriteOwner);
  EXPECT_THROW(parseShellOptions({"--settings", settings}), OptionsError);
}

struct PasswordFileCase {
  const char* name;
  QFile::Permissions permissions;
  bool accepted;
};

class PasswordFile : public testing::TestWithParam<PasswordFileCase> {};

TEST_P(PasswordFile, OnlyAFileOnlyItsOwnerCanReachIsRead) {
  QTemporaryDir dir;
  // Two lines go in and one is expected back: the password is the first line without its line
  // break, with the space inside it kept.
  const QString path = writeFile(dir, "pw", "s3cret word\nsecond line\n", GetParam().permissions);
  if (GetParam().accepted) {
    EXPECT_EQ(readPasswordFile(path), "s3cret word");
  } else {
    EXPECT_THROW(readPasswordFile(path), OptionsError);
  }
}

// One permission for group or others is enough to refuse the file, even write without read, while
// the owner's own write permission makes no difference.
INSTANTIATE_TEST_SUITE_P(
    Modes, PasswordFile,
    testing::Values(PasswordFileCase{"OwnerReadWrite", QFile::ReadOwner | QFile::WriteOwner, true},
                    PasswordFileCase{"OwnerReadOnly", QFile::ReadOwner, true},
                    PasswordFileCase{"GroupCanRead", QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup, false},
                    PasswordFileCase{"OthersCanRead", QFile::ReadOwner | QFile::ReadOther, false},
                    PasswordFileCase{"OthersCanWrite", QFile::ReadOwner | QFile::WriteOther, false}),
    [](const testing::TestParamInfo<PasswordFileCase>& row) { return std::string(row.param.name); });

// A missing file raises the same error as a badly protected one; it never yields an empty
// password.
TEST(PasswordFile, AMissingFileIsRefused) {
  EXPECT_THROW(readPasswordFile("/nonexistent/pw"), OptionsError);
}

TEST(PasswordEnvironment, IsReadOnceAndLeavesTheEnvironment) {
  qputenv("ZENTIO_SHELL_TEST_PW", "from-env");
  zentio::shell::ShellOptions o;
  o.passwordEnv = "ZENTIO_SHELL_TEST_PW";
  // The order of the checks matters: this first call takes the value and unsets the variable,
  // which is why the same options throw on the second call.
  EXPECT_EQ(passwordFromOptions(o), "from-env");
  EXPECT_FALSE(qEnvironmentVariableIsSet("ZENTIO_SHELL_TEST_PW")) << "nothing the module starts inherits it";
  EXPECT_THROW(passwordFromOptions(o), OptionsError) << "an unset variable is an error, not an empty password";
}

}  // namespace

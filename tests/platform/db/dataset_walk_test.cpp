// Walks over every record hold the after-scroll follow-up until they end, and fields are found by name through an
// index that follows every change of the field list.

#include "db/client_dataset.h"
#include "db/db_errors.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

using namespace zentio::db;

namespace {

DataPacket people(int count) {
  DataPacket packet;
  packet.fields = {{"ID", FieldType::Integer, 0, true, true}, {"NAME", FieldType::String, 20}};
  for (int i = 1; i <= count; ++i) packet.rows.push_back({Variant(i), Variant(QStringLiteral("P%1").arg(i))});
  return packet;
}

class WalkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ds.loadPacket(people(5));
    ds.AfterScroll = [this](DataSet& d) { followed.push_back(d.fieldByName("ID").asInteger()); };
  }

  // Every record once, as a report does, ending on the record given (1-based).
  void walkTo(int endOn) {
    for (ds.first(); !ds.eof(); ds.next()) {
    }
    ds.setRecNo(endOn);
  }

  ClientDataSet ds{"QryPeople"};
  std::vector<int> followed;
};

TEST_F(WalkTest, TheFollowUpRunsOnceForTheRecordCurrentWhenTheWalkEnds) {
  {
    DataSetWalk walk(ds);
    walkTo(3);
    EXPECT_TRUE(followed.empty());
    walk.finish();
  }
  EXPECT_EQ(followed, std::vector<int>{3});
  EXPECT_FALSE(ds.walking());
  // Outside a walk every move is followed again.
  ds.next();
  EXPECT_EQ(followed, (std::vector<int>{3, 4}));
}

TEST_F(WalkTest, NestedWalksFollowOnceWhenTheOutermostEnds) {
  DataSetWalk outer(ds);
  {
    DataSetWalk inner(ds);
    walkTo(2);
    inner.finish();
  }
  EXPECT_TRUE(followed.empty());
  ds.last();
  outer.finish();
  EXPECT_EQ(followed, std::vector<int>{5});
}

TEST_F(WalkTest, AWalkThatDoesNotMoveFollowsNothing) {
  DataSetWalk walk(ds);
  (void)ds.fieldByName("NAME").asString();
  walk.finish();
  EXPECT_TRUE(followed.empty());
}

TEST_F(WalkTest, AWalkLeftByAnErrorStillFollowsTheRecordThenCurrentAndKeepsItsOwnError) {
  try {
    DataSetWalk walk(ds);
    ds.setRecNo(4);
    throw std::runtime_error("printing failed");
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "printing failed");
  }
  EXPECT_EQ(followed, std::vector<int>{4});
  EXPECT_FALSE(ds.walking());

  // A follow-up that fails while another error is on its way does not replace it.
  ds.AfterScroll = [](DataSet&) { throw std::logic_error("follow-up failed"); };
  try {
    DataSetWalk walk(ds);
    ds.first();
    throw std::runtime_error("printing failed");
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "printing failed");
  }
  // Ending a walk normally hands the follow-up's error to the caller.
  DataSetWalk walk(ds);
  ds.last();
  EXPECT_THROW(walk.finish(), std::logic_error);
  EXPECT_FALSE(ds.walking());
}

TEST_F(WalkTest, InsertsDeletesAndAClosedDataSetDuringAWalk) {
  {
    DataSetWalk walk(ds);
    ds.setRecNo(2);
    ds.deleteRecord();
    walk.finish();
  }
  // After the delete the third person is current.
  EXPECT_EQ(followed, std::vector<int>{3});
  followed.clear();
  {
    DataSetWalk walk(ds);
    ds.first();
    ds.close();
    walk.finish();
  }
  EXPECT_TRUE(followed.empty());
}

TEST_F(WalkTest, EachOutermostWalkHasItsOwnSerial) {
  const auto before = ds.walkSerial();
  {
    DataSetWalk outer(ds);
    DataSetWalk inner(ds);
    EXPECT_EQ(ds.walkSerial(), before + 1);
  }
  DataSetWalk next(ds);
  EXPECT_EQ(ds.walkSerial(), before + 2);
}

struct LookupCase {
  const char* name;
  const char* asked;
  const char* found;  // nullptr: not found
};

TEST(FieldIndex, FindsFieldsWithoutRegardToCaseAfterEveryChangeOfTheFieldList) {
  ClientDataSet ds("QryPeople");
  ds.addField("LABEL", FieldType::String, 10, FieldKind::Calculated);
  ds.addField("ID", FieldType::Integer);
  ds.addField("NAME", FieldType::String, 20);
  ds.loadPacket(people(2));
  const LookupCase cases[] = {
      {"Exact", "NAME", "NAME"},        {"Lower", "name", "NAME"},       {"Mixed", "NaMe", "NAME"},
      {"Calculated", "label", "LABEL"}, {"Missing", "SURNAME", nullptr}, {"Prefix", "NAM", nullptr},
      {"Empty", "", nullptr},
  };
  for (const LookupCase& c : cases) {
    SCOPED_TRACE(c.name);
    Field* f = ds.findField(QString::fromLatin1(c.asked));
    if (!c.found) {
      EXPECT_EQ(f, nullptr);
    } else {
      ASSERT_NE(f, nullptr);
      EXPECT_EQ(f->fieldName(), QString::fromLatin1(c.found));
    }
  }

  // A field added while open is found; a removed one is not, and reading it names it.
  Field& added = ds.addField("TOTAL", FieldType::Float, 0, FieldKind::Calculated);
  EXPECT_EQ(&ds.fieldByName("total"), &added);
  ds.removeField("LABEL");
  EXPECT_EQ(ds.findField("LABEL"), nullptr);
  try {
    (void)ds.fieldByName("LABEL");
    FAIL() << "a removed field was found";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.message(), QStringLiteral("QryPeople: No existe el campo 'LABEL'"));
  }
  EXPECT_EQ(ds.fieldByName("ID").asInteger(), 1);
}

TEST(FieldIndex, ColumnsRenamedBetweenOpensGiveTheNewNamesAndDropTheOld) {
  ClientDataSet ds("QryPeople");
  ds.loadPacket(people(2));
  Field* first = ds.findField("NAME");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->asString(), QStringLiteral("P1"));
  ds.close();
  EXPECT_EQ(ds.findField("NAME"), nullptr);

  DataPacket renamed = people(2);
  renamed.fields[1].name = QStringLiteral("FULL_NAME");
  ds.fieldDefs().clear();
  ds.loadPacket(renamed);
  EXPECT_EQ(ds.findField("NAME"), nullptr);
  ASSERT_NE(ds.findField("full_name"), nullptr);
  EXPECT_EQ(ds.fieldByName("FULL_NAME").asString(), QStringLiteral("P1"));
  ds.next();
  EXPECT_EQ(ds.fieldByName("Full_Name").asString(), QStringLiteral("P2"));

  // A field name outside ASCII folds case too.
  ClientDataSet accents("QryAccents");
  DataPacket packet;
  packet.fields = {{QStringLiteral("AÑO"), FieldType::Integer}};
  packet.rows = {{Variant(2027)}};
  accents.loadPacket(packet);
  EXPECT_EQ(accents.fieldByName(QStringLiteral("año")).asInteger(), 2027);
}

}  // namespace

/*
 * Checks the client dataset: moving, editing, events, the change log, calculated fields,
 * parameters, and the exchange with a provider and with linked controls. DataSetTest loads three
 * rows straight from a packet, so its tests need no provider. ApplyTest opens its dataset through
 * ScriptedProvider, which keeps each delta it is sent and replies with what the test has put in
 * it. Many tests are one running sequence on a single dataset, where each step starts from the
 * record and state the step before it left; adding or reordering steps changes the later
 * expectations.
 */
#include "db/client_dataset.h"

#include "db/data_source.h"
#include "db/db_errors.h"
#include "support/error_message.h"
#include "util/exceptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zentio::db;
using zentio::Abort;
using zentio::EConvertError;

namespace {

// A local dataset of three people with an event journal.
class DataSetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // ID is the required key: a post without it is refused. NAME holds at most 10 characters, the
    // limit that StringsAreCutToTheFieldSize relies on.
    ds.fieldDefs() = {
        {"ID", FieldType::Integer, 0, true, true}, {"NAME", FieldType::String, 10}, {"AMOUNT", FieldType::Float}};
    DataPacket packet;
    packet.fields = ds.fieldDefs();
    packet.rows = {{Variant(1), Variant("Ana"), Variant(10.0)},
                   {Variant(2), Variant("Bruno"), Variant(20.0)},
                   {Variant(3), Variant("Carla"), Variant(30.0)}};
    ds.loadPacket(packet);
  }

  // Called by the test and not by SetUp, so loading the packet leaves no entries in events.
  void journal() {
    // Builds one handler per event. The name is captured as a pointer, which stays valid because
    // only string literals are passed.
    auto log = [this](const char* what) { return [this, what](DataSet&) { events.push_back(what); }; };
    ds.BeforeInsert = log("BeforeInsert");
    ds.AfterInsert = log("AfterInsert");
    ds.OnNewRecord = log("OnNewRecord");
    ds.BeforeEdit = log("BeforeEdit");
    ds.AfterEdit = log("AfterEdit");
    ds.BeforePost = log("BeforePost");
    ds.AfterPost = log("AfterPost");
    ds.BeforeCancel = log("BeforeCancel");
    ds.AfterCancel = log("AfterCancel");
    ds.BeforeDelete = log("BeforeDelete");
    ds.AfterDelete = log("AfterDelete");
    ds.BeforeScroll = log("BeforeScroll");
    ds.AfterScroll = log("AfterScroll");
  }

  // Reads by row with valueAt, which leaves the current record alone. Rows count from 0 here,
  // while recNo counts from 1.
  std::vector<QString> names() {
    std::vector<QString> out;
    out.reserve(static_cast<std::size_t>(ds.recordCount()));
    for (int r = 0; r < ds.recordCount(); ++r) out.push_back(ds.valueAt(r, ds.fieldByName("NAME")).toString());
    return out;
  }

  ClientDataSet ds{"QryPeople"};
  std::vector<std::string> events;
};

TEST_F(DataSetTest, NavigationSetsBofEofAndPosition) {
  EXPECT_TRUE(ds.bof());
  EXPECT_FALSE(ds.eof());
  EXPECT_EQ(ds.recNo(), 1);
  ds.next();
  ds.next();
  EXPECT_EQ(ds.fieldByName("NAME").asString(), "Carla");
  // Standing on the last record is not yet EOF; it takes one more next() to set the flag.
  EXPECT_FALSE(ds.eof());
  ds.next();  // past the last: stays, EOF
  EXPECT_TRUE(ds.eof());
  EXPECT_EQ(ds.recNo(), 3);
  // moveBy returns the distance really covered: from record 3 only two steps back are possible, so
  // asking for -5 gives -2 and sets BOF.
  EXPECT_EQ(ds.moveBy(-5), -2);
  EXPECT_TRUE(ds.bof());
  ds.last();
  EXPECT_TRUE(ds.eof());
  ds.setRecNo(2);
  EXPECT_EQ(ds.fieldByName("ID").asInteger(), 2);

  // With no records both flags are set and the record number is 0.
  ds.emptyDataSet();
  EXPECT_TRUE(ds.isEmpty());
  EXPECT_TRUE(ds.bof() && ds.eof());
  EXPECT_EQ(ds.recNo(), 0);
}

// All cases run in turn on the same dataset. The first leaves its new record 9 current, the second
// edits and cancels it, and the third deletes it, which brings Ana back for the fourth.
TEST_F(DataSetTest, EventSequences) {
  journal();
  struct Case {
    const char* name;
    std::function<void(ClientDataSet&)> run;
    std::vector<std::string> expected;
  } cases[] = {
      {"insert and post",
       [](ClientDataSet& d) {
         d.insert();
         d.fieldByName("ID").setAsInteger(9);
         d.post();
       },
       {"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll", "BeforePost", "AfterPost"}},
      {"edit and cancel",
       [](ClientDataSet& d) {
         d.edit();
         d.cancel();
       },
       {"BeforeEdit", "AfterEdit", "BeforeCancel", "AfterCancel"}},
      {"delete",
       [](ClientDataSet& d) { d.deleteRecord(); },
       {"BeforeDelete", "BeforeScroll", "AfterDelete", "AfterScroll"}},
      {"changed record posted by scrolling",
       [](ClientDataSet& d) {
         // Leaving a changed record posts it first, so the post events come before the scroll
         // events.
         d.edit();
         d.fieldByName("NAME").setAsString("X");
         d.next();
       },
       {"BeforeEdit", "AfterEdit", "BeforePost", "AfterPost", "BeforeScroll", "AfterScroll"}},
      {"unchanged record cancelled by scrolling",
       [](ClientDataSet& d) {
         // The case before ended on Bruno, so first() really moves and adds the leading pair of
         // scroll events. The edit changes nothing, and next() therefore cancels instead of
         // posting.
         d.first();
         d.edit();
         d.next();
       },
       {"BeforeScroll", "AfterScroll", "BeforeEdit", "AfterEdit", "BeforeCancel", "AfterCancel", "BeforeScroll",
        "AfterScroll"}},
  };
  for (const auto& c : cases) {
    // Emptied per case, so each expected list holds only that case's events.
    events.clear();
    c.run(ds);
    EXPECT_EQ(events, c.expected) << c.name;
  }
}

// The count follows records that differ from what was loaded, not the number of posts.
TEST_F(DataSetTest, ChangeLogCountsRealChangesOnly) {
  ds.edit();
  ds.post();  // nothing changed
  EXPECT_EQ(ds.changeCount(), 0);

  ds.edit();
  ds.fieldByName("NAME").setAsString("Ana");  // same value again
  ds.post();
  EXPECT_EQ(ds.changeCount(), 0);

  ds.edit();
  ds.fieldByName("NAME").setAsString("Anabel");
  ds.post();
  EXPECT_EQ(ds.changeCount(), 1);
  EXPECT_EQ(ds.updateStatus(), UpdateStatus::Modified);

  // The appended record raises the count from 1 to 2, and deleting it brings it back to 1, the
  // edit of Ana.
  ds.append();
  ds.fieldByName("ID").setAsInteger(4);
  ds.post();
  EXPECT_EQ(ds.changeCount(), 2);
  ds.deleteRecord();  // an insert that never reached the server leaves no trace
  EXPECT_EQ(ds.changeCount(), 1);

  ds.first();
  ds.deleteRecord();  // a modified record is deleted with its original values
  // The edit and the delete of the same record fold into a single Delete entry. Its original name
  // is "Ana", the loaded value, and not the "Anabel" posted in between.
  const Delta d = ds.delta();
  ASSERT_EQ(d.records.size(), 1u);
  EXPECT_EQ(d.records[0].kind, UpdateKind::Delete);
  EXPECT_EQ(d.records[0].original[1].toString(), "Ana");
}

// The handler runs while the field already shows the new text, and an exception from it puts the
// old value back. The dataset stays in Edit and unmodified, so another value can be tried at once.
TEST_F(DataSetTest, FailedValidationKeepsOldValueAndState) {
  Field& name = ds.fieldByName("NAME");
  QString seen;
  name.OnValidate = [&](Field& f) {
    seen = f.asString();
    if (f.asString() == "bad") throw zentio::Exception("Nombre inválido");
  };
  ds.edit();
  EXPECT_THROW(name.setAsString("bad"), zentio::Exception);
  EXPECT_EQ(seen, "bad");  // the handler saw the new value
  EXPECT_EQ(name.asString(), "Ana");
  EXPECT_EQ(ds.state(), DataSetState::Edit);
  EXPECT_FALSE(ds.modified());
  name.setAsString("good");
  EXPECT_EQ(name.asString(), "good");
}

// A refused conversion leaves the field as it was, and the message names both the text and the
// field.
TEST_F(DataSetTest, BadTextKeepsTheValueAndNamesTheField) {
  ds.edit();
  Field& id = ds.fieldByName("ID");
  try {
    id.setAsString("abc");
    FAIL() << "a text that is no number must be refused";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.message(), "'abc' no es un número entero válido para el campo 'ID'");
  }
  EXPECT_EQ(id.asInteger(), 1);
  // A number followed by other characters is refused as a whole; the leading 1 is not taken.
  EXPECT_THROW(ds.fieldByName("AMOUNT").setAsString("1x"), EConvertError);
  EXPECT_DOUBLE_EQ(ds.fieldByName("AMOUNT").asFloat(), 10.0);
  id.setAsString("");  // a blank clears
  EXPECT_TRUE(id.isNull());
}

// Each message starts with the name given to the dataset. The case order matters: the second needs
// the dataset in Browse, and the third leaves it in Insert.
TEST_F(DataSetTest, DatabaseErrorsCarryTheDataSetName) {
  struct Case {
    std::function<void()> run;
    QString message;
  } cases[] = {
      {[&] { ds.fieldByName("NOPE"); }, "QryPeople: No existe el campo 'NOPE'"},
      {[&] { ds.fieldByName("NAME").setAsString("x"); }, "QryPeople: Los datos no se están editando ni adicionando"},
      {[&] {
         // ID is left empty in the new record, so the post is refused.
         ds.insert();
         ds.post();
       },
       "QryPeople: El campo 'ID' debe tener un valor"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(zentio::support::errorMessage<EDatabaseError>([&] { c.run(); }), c.message);
  }
  EXPECT_EQ(ds.state(), DataSetState::Insert);  // a refused post keeps the record being inserted
}

// Abort throws EAbort, which leaves the dataset call before it has done its work; the caller sees
// the exception and the state is the one from before the call.
TEST_F(DataSetTest, AbortInBeforeEventsStopsSilently) {
  ds.BeforePost = [](DataSet&) { Abort(); };
  ds.insert();
  ds.fieldByName("ID").setAsInteger(7);
  EXPECT_THROW(ds.post(), zentio::EAbort);
  EXPECT_EQ(ds.state(), DataSetState::Insert);
  // A record being inserted is not counted until it is posted.
  EXPECT_EQ(ds.recordCount(), 3);
  // Ends the pending insert, so the delete below acts on a stored record.
  ds.cancel();

  ds.BeforeDelete = [](DataSet&) { Abort(); };
  EXPECT_THROW(ds.deleteRecord(), zentio::EAbort);
  EXPECT_EQ(ds.recordCount(), 3);

  ds.BeforeEdit = [](DataSet&) { Abort(); };
  EXPECT_THROW(ds.edit(), zentio::EAbort);
  EXPECT_EQ(ds.state(), DataSetState::Browse);
}

// Covers both kinds of cancel from Bruno: the edit gives the old name back, and the insert drops
// the new record and returns to Bruno, where it began.
TEST_F(DataSetTest, CancelRestoresRecordAndPosition) {
  ds.next();
  ds.edit();
  ds.fieldByName("NAME").setAsString("Changed");
  ds.cancel();
  EXPECT_EQ(ds.fieldByName("NAME").asString(), "Bruno");
  ds.insert();
  ds.fieldByName("NAME").setAsString("New");
  ds.cancel();
  EXPECT_EQ(ds.recordCount(), 3);
  EXPECT_EQ(ds.fieldByName("NAME").asString(), "Bruno");
}

// With Bruno current, insert() takes record 2 and pushes Bruno to 3. append() ignores the current
// record and becomes number 5.
TEST_F(DataSetTest, InsertGoesBeforeCurrentAppendAtEnd) {
  ds.next();
  ds.insert();
  ds.fieldByName("ID").setAsInteger(10);
  ds.fieldByName("NAME").setAsString("Inserted");
  ds.post();
  EXPECT_EQ(ds.recNo(), 2);
  ds.append();
  ds.fieldByName("ID").setAsInteger(11);
  ds.fieldByName("NAME").setAsString("Appended");
  ds.post();
  EXPECT_EQ(names(), (std::vector<QString>{"Ana", "Inserted", "Bruno", "Carla", "Appended"}));
  EXPECT_EQ(ds.recNo(), 5);
}

// After a delete the following record becomes current, or the one before it when the last was
// deleted. Deleting Carla leads back to Bruno, and deleting Ana leads forward to Bruno.
TEST_F(DataSetTest, DeletingLeavesACorrectPosition) {
  ds.last();
  ds.deleteRecord();
  EXPECT_EQ(ds.recNo(), 2);
  EXPECT_EQ(ds.fieldByName("NAME").asString(), "Bruno");
  EXPECT_FALSE(ds.eof());
  ds.first();
  ds.deleteRecord();
  EXPECT_EQ(ds.fieldByName("NAME").asString(), "Bruno");
  ds.deleteRecord();
  EXPECT_TRUE(ds.isEmpty());
  EXPECT_TRUE(ds.bof() && ds.eof());
  // Unlike edit(), a delete on an empty dataset is an error.
  EXPECT_THROW(ds.deleteRecord(), EDatabaseError);
  ds.edit();  // editing an empty dataset inserts
  EXPECT_EQ(ds.state(), DataSetState::Insert);
}

// Shows how a component can add its own handler without losing the one the form had set.
TEST_F(DataSetTest, SavedHandlersChain) {
  std::vector<std::string> calls;
  ds.BeforePost = [&](DataSet&) { calls.push_back("form"); };
  auto saved = ds.BeforePost;
  // saved is captured by value and holds the earlier handler. Calling ds.BeforePost from in here
  // would call this same lambda again.
  ds.BeforePost = [&, saved](DataSet& d) {
    calls.push_back("component");
    if (saved) saved(d);
  };
  ds.edit();
  ds.fieldByName("NAME").setAsString("Z");
  ds.post();
  EXPECT_EQ(calls, (std::vector<std::string>{"component", "form"}));
}

// A bookmark follows the record and not its position: the insert at the front moves Carla from
// record 3 to 4, and the bookmark still finds her.
TEST_F(DataSetTest, BookmarksSurviveInsertsAndDeletes) {
  ds.last();
  const Bookmark carla = ds.bookmark();
  ds.first();
  ds.insert();
  ds.fieldByName("ID").setAsInteger(5);
  ds.post();
  ds.gotoBookmark(carla);
  EXPECT_EQ(ds.fieldByName("NAME").asString(), "Carla");
  // Once its record is gone the bookmark is invalid, and going to it throws instead of landing on
  // a neighbour.
  ds.deleteRecord();
  EXPECT_FALSE(ds.bookmarkValid(carla));
  EXPECT_THROW(ds.gotoBookmark(carla), EDatabaseError);
}

// By default a search compares the whole value and minds the case; each option loosens one of
// these.
TEST_F(DataSetTest, LocateAndLookup) {
  EXPECT_TRUE(ds.locate("NAME", Variant("carla"), {.caseInsensitive = true}));
  EXPECT_EQ(ds.recNo(), 3);
  EXPECT_FALSE(ds.locate("NAME", Variant("carla")));
  EXPECT_EQ(ds.recNo(), 3);  // a failed search does not move
  EXPECT_TRUE(ds.locate("NAME", Variant("Bru"), {.partialKey = true}));
  EXPECT_EQ(ds.recNo(), 2);
  // Several key fields are separated by semicolons and take an array with one value each, in the
  // same order. The text "1" matches the integer 1.
  EXPECT_TRUE(ds.locate("ID;NAME", Variant::arrayOf({Variant("1"), Variant("Ana")})));
  EXPECT_EQ(ds.recNo(), 1);
  EXPECT_EQ(ds.lookup("ID", Variant(3), "NAME").toString(), "Carla");
  EXPECT_EQ(ds.recNo(), 1);  // lookup does not move
  // No match gives a null value and no exception.
  EXPECT_TRUE(ds.lookup("ID", Variant(99), "NAME").isNull());
}

// The flags are read inside AfterScroll, where they must already describe the new position: last()
// gives EOF only, first() BOF only, and next() to the middle record neither.
TEST_F(DataSetTest, ControlsHearOfAMoveWithTheFlagsAlreadySet) {
  std::vector<std::pair<bool, bool>> seen;
  ds.AfterScroll = [&](DataSet& d) { seen.emplace_back(d.bof(), d.eof()); };
  ds.last();
  ds.first();
  ds.next();
  EXPECT_EQ(seen, (std::vector<std::pair<bool, bool>>{{false, true}, {true, false}, {false, false}}));
}

TEST_F(DataSetTest, OtherRecordsShowTheirOwnTextsWhileOneIsInserted) {
  Field& amount = ds.fieldByName("AMOUNT");
  amount.setDisplayFormat("#,##0.00");
  // The handler reads the value through the field, so asking for another row's text must make the
  // field show that row's value while it runs. The record being inserted has no amount of its own
  // to stand in for it.
  amount.OnGetText = [](Field& f, QString& text, bool display) {
    if (display && f.asFloat() > 25) text += " !";
  };
  ds.next();
  ds.insert();  // before Bruno: the stored records keep their own values
  ds.fieldByName("NAME").setAsString("New");
  EXPECT_EQ(ds.valueAt(1, ds.fieldByName("NAME")).toString(), "Bruno");
  EXPECT_EQ(ds.displayTextAt(0, amount), "10.00");
  // Rows are the stored ones: row 2 is Carla, whose 30 is above 25 and gets the mark. Ana's 10 in
  // row 0 does not.
  EXPECT_EQ(ds.displayTextAt(2, amount), "30.00 !");
  // The handler adds the mark only for display, so the editing text comes without it.
  EXPECT_EQ(ds.textAt(2, amount), "30.00");             // no edit format: the display format serves editing too
  EXPECT_EQ(ds.fieldByName("NAME").asString(), "New");  // the record being inserted is untouched
}

// Text over the limit is shortened without an error: the first ten characters remain, the space
// included.
TEST_F(DataSetTest, StringsAreCutToTheFieldSize) {
  ds.edit();
  ds.fieldByName("NAME").setAsString("A name much longer than ten");
  EXPECT_EQ(ds.fieldByName("NAME").asString(), "A name muc");
}

// Reads a calculated and a lookup field for the current record and for another one, then counts
// how often OnCalcFields runs.
TEST(CalculatedFields, ComputedPerRecordOnDemand) {
  ClientDataSet units("Units");
  units.fieldDefs() = {{"CODE", FieldType::String, 4}, {"TITLE", FieldType::String, 20}};
  units.loadPacket({units.fieldDefs(), {{Variant("U1"), Variant("Sales")}, {Variant("U2"), Variant("Stores")}}});

  ClientDataSet people("People");
  people.addField("NAME", FieldType::String, 20);
  people.addField("UNIT", FieldType::String, 4);
  // These two fields are not in the field definitions or the packet; their values are worked out
  // from NAME and UNIT.
  Field& upper = people.addField("DtfUpper", FieldType::String, 20, FieldKind::Calculated);
  Field& unit = people.addField("DtfUnit", FieldType::String, 20, FieldKind::Lookup);
  // The lookup takes the person's UNIT, finds the row of units with that CODE and shows its TITLE:
  // "U2" gives "Stores".
  unit.setLookupDataSet(&units);
  unit.setKeyFields("UNIT");
  unit.setLookupKeyFields("CODE");
  unit.setLookupResultField("TITLE");
  int calcRuns = 0;
  people.OnCalcFields = [&](DataSet& d) {
    ++calcRuns;
    d.fieldByName("DtfUpper").setAsString(d.fieldByName("NAME").asString().toUpper());
  };
  people.fieldDefs() = {{"NAME", FieldType::String, 20}, {"UNIT", FieldType::String, 4}};
  people.loadPacket({people.fieldDefs(), {{Variant("ana"), Variant("U2")}, {Variant("beto"), Variant("U1")}}});

  EXPECT_EQ(upper.asString(), "ANA");
  EXPECT_EQ(unit.asString(), "Stores");
  EXPECT_EQ(people.valueAt(1, upper).toString(), "BETO");
  EXPECT_EQ(people.valueAt(1, unit).toString(), "Sales");
  EXPECT_EQ(upper.asString(), "ANA");  // reading another row left the current one alone
  // Taken after the value has been read, so the next read can be served from the cache and must
  // not add a run.
  const int runs = calcRuns;
  EXPECT_EQ(upper.asString(), "ANA");
  EXPECT_EQ(calcRuns, runs);  // cached while the record does not change
  // Setting a source field is enough to refresh the dependent values; no post is needed.
  people.edit();
  people.fieldByName("NAME").setAsString("carla");
  EXPECT_EQ(upper.asString(), "CARLA");  // recomputed after a change
  people.fieldByName("UNIT").setAsString("U1");
  EXPECT_EQ(unit.asString(), "Sales");
}

// Markers inside quotes, line comments and block comments are skipped, and so is the "::" of a
// cast. :PA and :pa are one parameter, listed once in its first spelling.
TEST(Params, ParsedFromStatementMarkers) {
  EXPECT_EQ(parseParamNames("SELECT * FROM T WHERE A = :PA AND B = ':NOT' AND C = :pa AND D = x::int -- :C\n"
                            "AND E = :P_E /* :X */"),
            (QStringList{"PA", "P_E"}));
  ClientDataSet ds("Q");
  ds.setCommandText("SELECT * FROM T WHERE A = :A AND B = :B");
  ds.paramByName("A").setAsInteger(5);
  // A new statement keeps the values of parameters it shares with the old one: A still holds 5, C
  // is new and null, and B is gone.
  ds.setCommandText("SELECT * FROM T WHERE A = :A AND C = :C");
  EXPECT_EQ(ds.params().count(), 2);
  EXPECT_EQ(ds.paramByName("a").value().toInt(), 5);
  EXPECT_TRUE(ds.paramByName("C").isNull());
  EXPECT_THROW(ds.paramByName("B"), EDatabaseError);
}

// The server side of an apply, answering from a script.
class ScriptedProvider : public Provider {
 public:
  DataPacket open(const QString&, const QString&, const Params&) override { return packet; }
  // Keeps a copy of the delta for the test to inspect and returns the scripted reply whatever the
  // delta holds.
  ApplyResult applyUpdates(const QString&, const QString&, const Params&, const Delta& delta) override {
    sent.push_back(delta);
    return {answer, refreshed};
  }
  DataPacket packet;
  // The reply stays in place until a test changes it, so a repeated apply gets the same refusal
  // again. An empty list means that every record was accepted.
  std::vector<ApplyError> answer;
  std::vector<RefreshedRecord> refreshed;
  std::vector<Delta> sent;
};

// Opens the dataset through the provider, as a client would. The provider is declared first and so
// outlives the dataset that was given its address.
class ApplyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    provider.packet = {{{"ID", FieldType::Integer, 0, true, true}, {"NAME", FieldType::String, 20}},
                       {{Variant(1), Variant("Ana")}, {Variant(2), Variant("Bruno")}}};
    ds.setRemoteServer(&provider);
    ds.setProviderName("DtsPPeople");
    ds.setCommandText("SELECT * FROM PEOPLE");
    ds.open();
  }
  ScriptedProvider provider;
  ClientDataSet ds{"QryPeople"};
};

// One change of each kind: Ana is renamed, Bruno deleted and Carla added.
TEST_F(ApplyTest, SendsTheChangeLogAndMergesOnSuccess) {
  EXPECT_EQ(ds.primaryKeyFields(), "ID");
  ds.edit();
  ds.fieldByName("NAME").setAsString("Anabel");
  ds.post();
  ds.last();
  ds.deleteRecord();
  ds.append();
  ds.fieldByName("ID").setAsInteger(3);
  ds.fieldByName("NAME").setAsString("Carla");
  ds.post();
  EXPECT_EQ(ds.applyUpdates(-1), 0);
  ASSERT_EQ(provider.sent.size(), 1u);
  const Delta& d = provider.sent[0];
  ASSERT_EQ(d.records.size(), 3u);
  // The delta is not in the order of the edits: the delete comes first although Ana was renamed
  // before it, then the modification, then the insert.
  EXPECT_EQ(d.records[0].kind, UpdateKind::Delete);
  EXPECT_EQ(d.records[0].original[1].toString(), "Bruno");
  EXPECT_EQ(d.records[1].kind, UpdateKind::Modify);
  EXPECT_EQ(d.records[1].original[1].toString(), "Ana");
  EXPECT_EQ(d.records[1].current[1].toString(), "Anabel");
  // One flag per field in field order: ID is unchanged and NAME is changed.
  EXPECT_EQ(d.records[1].changed, (std::vector<bool>{false, true}));
  EXPECT_EQ(d.records[2].kind, UpdateKind::Insert);
  EXPECT_TRUE(d.fields[0].inKey);
  // An accepted apply empties the log, so the second call has nothing to send and does not reach
  // the provider.
  EXPECT_EQ(ds.changeCount(), 0);
  EXPECT_EQ(ds.applyUpdates(-1), 0);
  EXPECT_EQ(provider.sent.size(), 1u);  // nothing left to send
}

TEST_F(ApplyTest, ValuesTheDatabaseGaveAnInsertReachTheRecord) {
  ds.append();
  ds.fieldByName("ID").setAsInteger(0);  // the database numbers it
  ds.fieldByName("NAME").setAsString("Dora");
  ds.post();
  // The 0 is the position of the record in the delta, here the only one, followed by the fields to
  // replace. NAME is not among them and keeps what the user typed.
  provider.refreshed = {{0, {{"ID", Variant(77)}}}};
  EXPECT_EQ(ds.applyUpdates(-1), 0);
  EXPECT_EQ(ds.fieldByName("ID").asInteger(), 77);
  EXPECT_EQ(ds.fieldByName("NAME").asString(), "Dora");
  EXPECT_EQ(ds.changeCount(), 0);
}

// The handler's action decides what becomes of a refused change: Skip keeps it pending, and Cancel
// drops it and restores the record.
TEST_F(ApplyTest, RefusedRecordsGoToTheReconcileHandler) {
  ds.edit();
  ds.fieldByName("NAME").setAsString("Anabel");
  ds.post();
  // The refusal points to record 0 of the delta, the edit of Ana.
  provider.answer = {{0, "Record changed by another user"}};
  QString message;
  // Starts as a kind the test does not expect, so the check below passes only if the handler has
  // set it.
  UpdateKind kind = UpdateKind::Insert;
  ds.OnReconcileError = [&](ClientDataSet&, const EReconcileError& e, UpdateKind k, ReconcileAction& action) {
    message = e.message();
    kind = k;
    action = ReconcileAction::Skip;
  };
  EXPECT_EQ(ds.applyUpdates(-1), 1);
  EXPECT_EQ(message, "Record changed by another user");
  EXPECT_EQ(kind, UpdateKind::Modify);
  EXPECT_EQ(ds.changeCount(), 1);  // skipped: still pending

  ds.OnReconcileError = [](ClientDataSet&, const EReconcileError&, UpdateKind, ReconcileAction& action) {
    action = ReconcileAction::Cancel;
  };
  // The skipped change is sent again and refused again. The result counts refusals, so it is 1
  // even though the change is then cancelled.
  EXPECT_EQ(ds.applyUpdates(-1), 1);
  EXPECT_EQ(ds.changeCount(), 0);
  EXPECT_EQ(ds.fieldByName("NAME").asString(), "Ana");  // cancelled: back to the original
}

// Has an edit, a delete and an insert pending at once. Undoing them must also put Bruno back in
// his old row behind Ana.
TEST_F(ApplyTest, CancelUpdatesUndoesEverything) {
  ds.edit();
  ds.fieldByName("NAME").setAsString("Anabel");
  ds.post();
  ds.last();
  ds.deleteRecord();
  ds.append();
  ds.fieldByName("ID").setAsInteger(3);
  ds.post();
  ds.cancelUpdates();
  EXPECT_EQ(ds.changeCount(), 0);
  ASSERT_EQ(ds.recordCount(), 2);
  EXPECT_EQ(ds.valueAt(0, ds.fieldByName("NAME")).toString(), "Ana");
  EXPECT_EQ(ds.valueAt(1, ds.fieldByName("NAME")).toString(), "Bruno");
}

// A control's view of a data source.
class RecordingLink : public DataLink {
 public:
  // Each counter is raised by one notification, so a test can tell how often a control would have
  // been called.
  int changes = 0;
  int states = 0;
  int updates = 0;

 protected:
  void dataSetChanged() override { ++changes; }
  void stateChanged() override { ++states; }
  void updateData() override { ++updates; }
};

// Locals are destroyed in reverse order, so the link goes before the source and the source before
// the dataset.
TEST_F(DataSetTest, DataSourceAutoEditAndDisabledControls) {
  DataSource source(&ds);
  RecordingLink link;
  link.setDataSource(&source);
  // With auto edit on, a control's request puts the dataset in Edit, and the link hears of one
  // state change.
  EXPECT_TRUE(link.edit());
  EXPECT_EQ(ds.state(), DataSetState::Edit);
  EXPECT_EQ(link.states, 1);
  ds.post();
  EXPECT_EQ(link.updates, 1);  // controls write their text before a post

  source.setAutoEdit(false);
  // With auto edit off the request is refused and the dataset stays in Browse.
  EXPECT_FALSE(link.edit());
  EXPECT_EQ(ds.state(), DataSetState::Browse);

  // Earlier steps may have raised the counter, so it starts again from 0.
  link.changes = 0;
  {
    // Notifications are held back for the life of this object. The two moves are reported as one
    // change when the block ends, so the braces must close before the last check.
    ControlsDisabled quiet(ds);
    ds.next();
    ds.next();
    EXPECT_EQ(link.changes, 0);
  }
  EXPECT_EQ(link.changes, 1);  // one full change when enabled again
}

}  // namespace

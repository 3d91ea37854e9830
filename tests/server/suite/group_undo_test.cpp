// The before-images of a general group change and the undo of the user's last one, against the real engines: the
// rows come back exactly as they were (every column), a row changed since blocks the undo whole, only the user's
// own last change of the program and company is undone, with the rights it needed.

#include "suite_fixture.h"

#include "auth/users.h"
#include "rpc/housekeeping.h"

namespace zentio::server::testing {
namespace {

using db::Variant;

const QString kAll = QStringLiteral("SELECT * FROM NM_VOREL ORDER BY COD_EMPR, COD_EMPL, RMT_SOLI");

class GroupUndoTest : public SuiteTest {
 protected:
  void SetUp() override {
    SuiteTest::SetUp();
    if (IsSkipped()) return;
    loadDemo();
    login(QStringLiteral("DNOMINA"), demoPassword());
  }

  struct Outcome {
    int status = 0;
    Variant answer;
    QString message;
  };

  Outcome run(const QString& statement, std::vector<Variant> values = {}) {
    values.insert(values.begin(), Variant(statement));
    std::vector<Variant> args = {Variant::arrayOf(values), Variant(), Variant(QString())};
    const Variant status = call(QStringLiteral("EjecutarSQL"), args);
    return {status.toInt(), args[1], args[2].toString()};
  }
  Outcome last() {
    std::vector<Variant> args = {Variant(), Variant(QString())};
    const Variant status = call(QStringLiteral("UltimoCambioGrupo"), args);
    return {status.toInt(), args[0], args[1].toString()};
  }
  Outcome undo(const QString& id = QString()) {
    std::vector<Variant> args = {Variant(id), Variant(), Variant(QString())};
    const Variant status = call(QStringLiteral("DeshacerCambioGrupo"), args);
    return {status.toInt(), args[1], args[2].toString()};
  }

  // Every column of every request, with its type: what "exactly as they were" compares.
  QStringList rows() {
    QStringList out;
    for (const auto& row : connection().query(kAll).rows) {
      QStringList values;
      for (const Variant& v : row) values << QString::number(static_cast<int>(v.kind())) + u':' + v.toDisplayString();
      out << values.join(u'|');
    }
    return out;
  }

  void expectBlocked() {
    const QStringList now = rows();
    const Outcome blocked = undo();
    EXPECT_EQ(blocked.status, 0);
    EXPECT_TRUE(blocked.message.startsWith(QStringLiteral("No se deshizo el cambio en grupo: el registro NM_VOREL (")))
        << blocked.message.toStdString();
    EXPECT_TRUE(blocked.message.contains(QStringLiteral("COD_EMPR = 1"))) << blocked.message.toStdString();
    EXPECT_EQ(rows(), now);
    EXPECT_EQ(last().status, 1) << "the change stays there to be undone once the record is set back";
  }

  void relogin(const char* user, int company = 1) {
    session() = Session{};
    login(QString::fromLatin1(user), demoPassword(), company);
  }

  QString update(const char* value, const char* condition = "COD_EMPR = :P_COD_EMPR") {
    return QStringLiteral(
               "UPDATE NM_VOREL\r\nSET OBS_ERVA = '%1', \r\nMOT_SOLI = 'Motivo %1', \r\n"
               "ACT_USUA = :PST_COD_USUA,\r\nACT_HORA = :PDT_ACT_HORA,\r\nACT_ESTA = :PST_ACT_ESTA\r\n"
               "WHERE %2")
        .arg(QString::fromLatin1(value), QString::fromLatin1(condition));
  }
  std::vector<Variant> updateValues() {
    return {Variant(QStringLiteral("DNOMINA")), Variant(QDateTime::currentDateTime()), Variant(QStringLiteral("M")),
            Variant(static_cast<std::int16_t>(1))};
  }
};

TEST_P(GroupUndoTest, UndoOfAGroupUpdateGivesBackEveryColumnOfEveryRow) {
  const QStringList before = rows();
  const Outcome changed = run(update("Revisado"), updateValues());
  ASSERT_EQ(changed.status, 1) << changed.message.toStdString();
  ASSERT_EQ(changed.answer.toInt(), 4);
  ASSERT_NE(rows(), before);

  const Outcome shown = last();
  ASSERT_EQ(shown.status, 1) << shown.message.toStdString();
  EXPECT_EQ(shown.answer.at(1).toString(), QStringLiteral("E"));
  EXPECT_EQ(shown.answer.at(2).toString(), QStringLiteral("NM_VOREL"));
  EXPECT_EQ(shown.answer.at(3).toInt64(), 4);

  const Outcome undone = undo(shown.answer.at(0).toString());
  ASSERT_EQ(undone.status, 1) << undone.message.toStdString();
  EXPECT_EQ(undone.answer.toInt64(), 4);
  EXPECT_EQ(rows(), before);
  // The change's log row is the server's, written with it; the undo writes its own.
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM GN_LOGBO WHERE LOG_TIPO = 'E' AND LOG_USUA = 'DNOMINA' AND "
                                 "LOG_TABL = 'NM_VOREL'")),
            1);
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM GN_LOGBO WHERE LOG_TIPO = 'R' AND LOG_TABL = 'NM_VOREL'")), 1);
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ZN_IMAGE")), 0);
  // Undone once: nothing is left to undo.
  EXPECT_EQ(last().status, 0);
  const Outcome again = undo();
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.message, QStringLiteral("No hay un cambio en grupo suyo que deshacer en este programa y empresa."));
  EXPECT_EQ(rows(), before);
}

TEST_P(GroupUndoTest, UndoOfAGroupDeleteBringsTheRowsBackWhole) {
  const QStringList before = rows();
  const Outcome deleted = run(QStringLiteral("DELETE\r\nNM_VOREL WHERE COD_EMPR = 1"));
  ASSERT_EQ(deleted.status, 1) << deleted.message.toStdString();
  ASSERT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM NM_VOREL WHERE COD_EMPR = 1")), 0);
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM GN_LOGBO WHERE LOG_TIPO = 'D' AND LOG_TABL = 'NM_VOREL'")), 1);
  const Outcome undone = undo();
  ASSERT_EQ(undone.status, 1) << undone.message.toStdString();
  EXPECT_EQ(undone.answer.toInt64(), 4);
  EXPECT_EQ(rows(), before);
}

// A change by anyone after the group change (run here as the server's own statement, as another user's apply
// would be) blocks the undo whole: nothing is restored and the answer names the record.
TEST_P(GroupUndoTest, AnEditOfAnUpdatedRowBlocksTheUndo) {
  ASSERT_EQ(run(update("Revisado"), updateValues()).status, 1);
  connection().execute(QStringLiteral("UPDATE NM_VOREL SET OBS_ERVA = 'Otro' WHERE COD_EMPR = 1 AND TIP_REGI = 'X'"));
  expectBlocked();
}

TEST_P(GroupUndoTest, ADeleteOfAnUpdatedRowBlocksTheUndo) {
  ASSERT_EQ(run(update("Revisado"), updateValues()).status, 1);
  connection().execute(QStringLiteral("DELETE FROM NM_VOREL WHERE COD_EMPR = 1 AND TIP_REGI = 'X'"));
  expectBlocked();
}

TEST_P(GroupUndoTest, ARequestMadeAgainWithADeletedKeyBlocksTheUndo) {
  const QueryResult first = connection().query(
      QStringLiteral("SELECT COD_EMPL, RMT_SOLI FROM NM_VOREL WHERE COD_EMPR = 1 ORDER BY RMT_SOLI"));
  ASSERT_FALSE(first.rows.empty());
  ASSERT_EQ(run(QStringLiteral("DELETE\r\nNM_VOREL WHERE COD_EMPR = 1")).status, 1);
  connection().execute(QStringLiteral("INSERT INTO NM_VOREL (COD_EMPR, TIP_REGI, COD_EMPL, RMT_SOLI) VALUES (1, 'E', "
                                      ":COD_EMPL, :RMT_SOLI)"),
                       {{QStringLiteral("COD_EMPL"), first.rows[0][0], db::FieldType::Float},
                        {QStringLiteral("RMT_SOLI"), first.rows[0][1], db::FieldType::Integer}});
  expectBlocked();
}

// Only the user's own last change in the program and company: another user, or the same user in another company,
// has none to undo; a later change of the user's own takes the place of the earlier one.
TEST_P(GroupUndoTest, OnlyTheUsersOwnLastChangeOfTheProgramAndCompanyIsUndone) {
  const QStringList original = rows();
  ASSERT_EQ(run(update("Primero"), updateValues()).status, 1);
  const QStringList afterFirst = rows();
  ASSERT_EQ(run(update("Segundo"), updateValues()).status, 1);
  relogin("DNOMINA", 2);
  EXPECT_EQ(undo().status, 0);
  relogin("CNOMINA");
  EXPECT_EQ(last().status, 0);
  EXPECT_EQ(undo().status, 0);
  relogin("DNOMINA");
  // The housekeeping drops the images of the change that can no longer be undone, and only those.
  const std::int64_t kept = count(QStringLiteral("SELECT COUNT(*) FROM ZN_IMAGE"));
  purgeExpired(connection(), ServerSettings{});
  EXPECT_LT(count(QStringLiteral("SELECT COUNT(*) FROM ZN_IMAGE")), kept);
  EXPECT_GT(count(QStringLiteral("SELECT COUNT(*) FROM ZN_IMAGE")), 0);
  const Outcome undone = undo();
  ASSERT_EQ(undone.status, 1) << undone.message.toStdString();
  EXPECT_EQ(rows(), afterFirst);
  EXPECT_EQ(undo().status, 0);
  EXPECT_NE(rows(), original);
}

// The undo needs the rights the change needed, as the user holds them now.
TEST_P(GroupUndoTest, AUserWhoLostTheRightCannotUndo) {
  ASSERT_EQ(run(QStringLiteral("DELETE\r\nNM_VOREL WHERE COD_EMPR = 1")).status, 1);
  grantRights(connection(), QStringLiteral("DNOMINA"), QStringLiteral("ZNmVorel"), 1, QStringLiteral("SSSSSNNNN"));
  relogin("DNOMINA");
  const Outcome refused = undo();
  EXPECT_EQ(refused.status, 0);
  EXPECT_EQ(refused.message, QStringLiteral("Usuario No Tiene Permiso De Borrado"));
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM NM_VOREL WHERE COD_EMPR = 1")), 0);
}

// A count keeps no images and records no change.
TEST_P(GroupUndoTest, ACountRecordsNothing) {
  std::vector<Variant> values = updateValues();
  values.insert(values.begin(), Variant(update("Contado")));
  std::vector<Variant> args = {Variant::arrayOf(values), Variant(), Variant(QString())};
  ASSERT_EQ(call(QStringLiteral("ContarSQL"), args).toInt(), 1);
  EXPECT_EQ(last().status, 0);
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ZN_IMAGE")), 0);
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM GN_LOGBO")), 0);
}

}  // namespace

ZENTIO_BOTH_ENGINES(GroupUndoTest);

}  // namespace zentio::server::testing

/*
 * Keeps one table of the functions that create the module's data module and forms, filled with
 * defaults that callers can replace one by one. The default card form is built over the
 * card-request data module and wired to the session in both directions before it is handed out.
 */
#include "form_factories.h"

#include "cardrequest/tdtmnmvorel.h"
#include "cardrequest/tfrmnmvorel.h"
#include "framework/tcaptura.h"
#include "framework/tfrmformamaestro.h"
#include "session_bridge.h"

#include <stdexcept>

namespace zentio::module {

namespace {

struct Factories {
  DataModuleFactory dataModule;
  CardFormFactory cardForm;
  FormFactory lookupList;
  FormFactory masterForm;
};

// The screen starts with the module's session and hands back what the session start derived.
void joinSession(framework::TfrmFormaMaestro& form) {
  form.setSessionValues(toSessionValues(session()));
  // The handler calls session() when it runs instead of capturing the context, so it writes to
  // whatever session() gives at that moment.
  form.OnSessionStarted = [](const framework::SessionValues& started) { takeStartedSession(started, session()); };
}

QWidget* createMasterForm() {
  return new framework::TfrmFormaMaestro();
}

QWidget* createCardForm(QObject* dataModule) {
  // A null data module fails this cast too, so whoever empties or replaces the data module factory
  // must also supply a card form factory that can work with the result.
  auto* dtm = dynamic_cast<cardrequest::TDtmNmVorel*>(dataModule);
  if (!dtm) throw std::runtime_error("CNmVorel: the card form needs the card-request data module");
  auto* form = new cardrequest::TFrmNmVorel(*dtm);
  joinSession(*form);
  return form;
}

Factories defaults() {
  Factories f;
  f.cardForm = createCardForm;
  f.masterForm = createMasterForm;
  f.dataModule = []() -> QObject* { return new cardrequest::TDtmNmVorel(); };
  f.lookupList = []() -> QWidget* {
    auto* list = new framework::TCaptura();
    // The framework learns of the shared list here, so a replacement factory has to make this call
    // itself if its list is to be the shared one.
    framework::TfrmFormaMaestro::setSharedLookupList(list);
    return list;
  };
  return f;
}

Factories& factories() {
  // Built on first use, so a setter called during another source's static initialisation already
  // finds the defaults.
  static Factories table = defaults();
  return table;
}

}  // namespace

void setDataModuleFactory(DataModuleFactory factory) {
  factories().dataModule = std::move(factory);
}
void setCardFormFactory(CardFormFactory factory) {
  factories().cardForm = std::move(factory);
}
void setLookupListFactory(FormFactory factory) {
  factories().lookupList = std::move(factory);
}
void setMasterFormFactory(FormFactory factory) {
  factories().masterForm = std::move(factory);
}

const DataModuleFactory& dataModuleFactory() {
  return factories().dataModule;
}
const CardFormFactory& cardFormFactory() {
  return factories().cardForm;
}
const FormFactory& lookupListFactory() {
  return factories().lookupList;
}
const FormFactory& masterFormFactory() {
  return factories().masterForm;
}

void resetFactories() {
  factories() = defaults();
}

}  // namespace zentio::module

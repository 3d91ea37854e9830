#include "form_factories.h"

#ifdef CNMVOREL_HAVE_DATA
#include "data/tfrmcliancestro.h"
#endif
#ifdef CNMVOREL_HAVE_FRAMEWORK
#include "framework/tcaptura.h"
#include "framework/tfrmformamaestro.h"
#include "session_bridge.h"
#endif
#ifdef CNMVOREL_HAVE_CARDREQUEST
#include "cardrequest/tdtmnmvorel.h"
#endif
#ifdef CNMVOREL_HAVE_CARD_FORM
#include "cardrequest/tfrmnmvorel.h"
#endif

#include <stdexcept>

namespace zentio::module {

namespace {

struct Factories {
  DataModuleFactory dataModule;
  CardFormFactory cardForm;
  FormFactory lookupList;
  FormFactory masterForm;
};

#ifdef CNMVOREL_HAVE_FRAMEWORK
// The screen starts with the module's session and hands back what the session start derived.
void joinSession(framework::TfrmFormaMaestro& form) {
  form.setSessionValues(toSessionValues(session()));
  form.OnSessionStarted = [](const framework::SessionValues& started) { takeStartedSession(started, session()); };
}
#endif

// The nearest ancestor of the card form and of the master form that exists in this build.
QWidget* createAncestorForm() {
#if defined(CNMVOREL_HAVE_FRAMEWORK)
  return new framework::TfrmFormaMaestro();
#elif defined(CNMVOREL_HAVE_DATA)
  return new data::TFrmCliAncestro();
#else
  return new QWidget();
#endif
}

QWidget* createCardForm([[maybe_unused]] QObject* dataModule) {
#if defined(CNMVOREL_HAVE_CARD_FORM)
  auto* dtm = dynamic_cast<cardrequest::TDtmNmVorel*>(dataModule);
  if (!dtm) throw std::runtime_error("CNmVorel: the card form needs the card-request data module");
  auto* form = new cardrequest::TFrmNmVorel(*dtm);
  joinSession(*form);
  return form;
#elif defined(CNMVOREL_HAVE_FRAMEWORK)
  auto* form = new framework::TfrmFormaMaestro();
  joinSession(*form);
  return form;
#else
  return createAncestorForm();
#endif
}

Factories defaults() {
  Factories f;
  f.cardForm = createCardForm;
  f.masterForm = createAncestorForm;
#ifdef CNMVOREL_HAVE_CARDREQUEST
  f.dataModule = []() -> QObject* { return new cardrequest::TDtmNmVorel(); };
#endif
#ifdef CNMVOREL_HAVE_FRAMEWORK
  f.lookupList = []() -> QWidget* {
    auto* list = new framework::TCaptura();
    framework::TfrmFormaMaestro::setSharedLookupList(list);
    return list;
  };
#endif
  return f;
}

Factories& factories() {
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

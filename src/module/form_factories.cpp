#include "form_factories.h"

#ifdef CNMVOREL_HAVE_DATA
#include "data/tfrmcliancestro.h"
#endif

namespace zentio::module {

namespace {

struct Factories {
  DataModuleFactory dataModule;
  FormFactory cardForm;
  FormFactory lookupList;
  FormFactory masterForm;
};

// The nearest ancestor of the card form and of the master form that exists in this build.
QWidget* createAncestorForm() {
#ifdef CNMVOREL_HAVE_DATA
  return new data::TFrmCliAncestro();
#else
  return new QWidget();
#endif
}

Factories defaults() {
  Factories f;
  f.cardForm = createAncestorForm;
  f.masterForm = createAncestorForm;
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
void setCardFormFactory(FormFactory factory) {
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
const FormFactory& cardFormFactory() {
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

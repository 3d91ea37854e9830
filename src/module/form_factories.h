#pragma once

// The objects the load functions create, by factory, so that each subsystem plugs in its own class: the
// card-request data module, the card form over it, the lookup list form, and the plain master form of
// PFormCreate. A factory left empty creates nothing, and the load goes on with the objects that exist.
//
// The data module is owned by the application (the QApplication); the forms are top-level windows owned by the
// module, which frees them in the unload order.

#include <QObject>
#include <QWidget>

#include <functional>

namespace zentio::module {

using DataModuleFactory = std::function<QObject*()>;
// Given the data module the load created (null when there is none).
using CardFormFactory = std::function<QWidget*(QObject* dataModule)>;
using FormFactory = std::function<QWidget*()>;

void setDataModuleFactory(DataModuleFactory factory);
void setCardFormFactory(CardFormFactory factory);
void setLookupListFactory(FormFactory factory);
void setMasterFormFactory(FormFactory factory);

// The factories in use. By default: the data module TDtmNmVorel; the card form TFrmNmVorel over it, which
// starts its session from the module's session context and gives the derived values back to it; the shared
// lookup list TCaptura; a plain TfrmFormaMaestro for PFormCreate. A build without the card form puts the master
// form (or, without the framework, the client form ancestor) in its place.
const DataModuleFactory& dataModuleFactory();
const CardFormFactory& cardFormFactory();
const FormFactory& lookupListFactory();
const FormFactory& masterFormFactory();

// Puts back the factories the module starts with.
void resetFactories();

}  // namespace zentio::module

#pragma once

// The objects the load functions create, by factory, so that each subsystem plugs in its own class when it
// lands: the card-request data module, the card form, the lookup list form, and the plain master form of
// PFormCreate. A factory left empty creates nothing, and the load goes on with the objects that exist.
//
// The data module is owned by the application (the QApplication); the forms are top-level windows owned by the
// module, which frees them in the unload order.

#include <QObject>
#include <QWidget>

#include <functional>

namespace zentio::module {

using DataModuleFactory = std::function<QObject*()>;
using FormFactory = std::function<QWidget*()>;

void setDataModuleFactory(DataModuleFactory factory);
void setCardFormFactory(FormFactory factory);
void setLookupListFactory(FormFactory factory);
void setMasterFormFactory(FormFactory factory);

// The factories in use. Until the card-request classes exist, the card form and the master form are the
// client form ancestor TFrmCliAncestro, and there is no data module and no lookup list.
const DataModuleFactory& dataModuleFactory();
const FormFactory& cardFormFactory();
const FormFactory& lookupListFactory();
const FormFactory& masterFormFactory();

// Puts back the factories the module starts with.
void resetFactories();

}  // namespace zentio::module

#pragma once

#include "platform/com/Dispatch.h"
#include "platform/com/PersistInterfaces.h"

// Saving and loading the persisted properties of a control (PropertyMap) through its IDispatch,
// so that every value passes the property's own get and put rules.

// The stream form: the version, then each property as a typed value.
HRESULT SavePropertiesToStream(IDispatch& control, IStream& stream);
// E_FAIL for a newer version, a short or malformed stream, or a put that fails (a put vetoed
// with S_FALSE goes on); the properties put before the failure keep their new values.
HRESULT LoadPropertiesFromStream(IDispatch& control, IStream& stream);

// The property-bag form: one named value per property.
HRESULT SavePropertiesToBag(IDispatch& control, IPropertyBag& bag);
// Each value is asked of the bag in the type of the property's current value; a name the bag
// lacks leaves the property as it is. E_FAIL when a value cannot be put.
HRESULT LoadPropertiesFromBag(IDispatch& control, IPropertyBag& bag, IErrorLog* errorLog);

#pragma once

#include "platform/com/ComObject.h"
#include "platform/com/ComVariant.h"
#include "platform/com/PersistInterfaces.h"

#include <string>
#include <utility>
#include <vector>

// An IPropertyBag in memory: named values in the order they were first written. Read converts a value
// to the type the caller asks for (VariantChangeType) and fails with E_INVALIDARG for a missing name.
class PropertyBag final : public ComObject<PropertyBag, IPropertyBag> {
public:
    HRESULT Read(LPCOLESTR name, VARIANT* value, IErrorLog* errorLog) override;
    HRESULT Write(LPCOLESTR name, VARIANT* value) override;

    // The names written so far, in order.
    std::vector<std::u16string> Names() const;

private:
    std::vector<std::pair<std::u16string, ComVariant>> values_;
};

#pragma once

#include "connector/pages/PageValue.h"
#include "platform/com/Dispatch.h"

#include <vector>

// The values of a page's properties, each twice: as loaded from the first object and as the page
// shows it now. A property whose two values differ holds a pending edit.
class CPageValues {
public:
    explicit CPageValues(PageProperties properties);

    PageProperties Properties() const { return properties_; }

    // Reads one property (or every one for DISPID_UNKNOWN) from the object into both values.
    HRESULT Load(IDispatch& object, DISPID dispid);

    const PageValue& Current(DISPID dispid) const;
    const PageValue& Loaded(DISPID dispid) const;
    LONG CurrentNumber(DISPID dispid) const;
    const std::u16string& CurrentText(DISPID dispid) const;
    void SetCurrent(DISPID dispid, PageValue value);
    bool IsEdited(DISPID dispid) const;

    // The properties with a pending edit, in the order of the page's table.
    std::vector<DISPID> Edited() const;
    // Puts the current value into the object. A put the object refuses (S_FALSE, a container's
    // veto) fails as any other failing put does.
    HRESULT Write(IDispatch& object, DISPID dispid) const;

private:
    size_t IndexOf(DISPID dispid) const;

    PageProperties properties_;
    std::vector<PageValue> loaded_;
    std::vector<PageValue> current_;
};

/*
 * Drives the Connection page. It holds the table of the page's properties, which controls each I/O
 * type shows, and the translation between list indexes and the texts stored in CPageValues.
 * AfterLoad seeds fileText_ from loaded values, and ShowValue pushes one current value into the
 * view. User events come back through OnSelected, OnTextChanged and OnClicked, which update
 * current values and mark the page dirty. The Device property holds a port name or a file path
 * depending on the current type, while fileText_ keeps the file edit's text across type switches.
 */
#include "connector/pages/PropConnection.h"

#include "connector/control/DeviceType.h"
#include "connector/control/PropertyBrowsing.h"
#include "connector/control/VarnexDispIds.h"
#include "connector/pages/VarnexAboutBox.h"

#include <algorithm>
#include <array>

namespace {

using Id = CPropConnection::ControlId;

// IOType travels as a number; Device and the serial settings travel as texts and are matched
// against list entries by index lookups.
constexpr std::array kProperties{
    PageProperty{VarnexDispId::IOType, PageValueKind::Number},
    PageProperty{VarnexDispId::Device, PageValueKind::Text},
    PageProperty{VarnexDispId::Baud, PageValueKind::Text},
    PageProperty{VarnexDispId::Data, PageValueKind::Text},
    PageProperty{VarnexDispId::Stop, PageValueKind::Text},
    PageProperty{VarnexDispId::Parity, PageValueKind::Text},
    PageProperty{VarnexDispId::Host, PageValueKind::Text},
    PageProperty{VarnexDispId::Service, PageValueKind::Text},
    PageProperty{VarnexDispId::XOnXOff, PageValueKind::Flag},
    PageProperty{VarnexDispId::RTSCTS, PageValueKind::Flag},
    PageProperty{VarnexDispId::DTRDSR, PageValueKind::Flag},
};

// The controls that only some I/O types show, with the types that show them (bit per type).
struct TypedControl {
    int id;
    // Bit n set means the control is shown for the e_DeviceType whose value is n.
    unsigned types;
};

// Bit and TypeBit shift the same way, so a row's types can be tested directly against TypeBit of a
// stored IOType.
constexpr unsigned Bit(e_DeviceType type) {
    return 1u << static_cast<unsigned>(type);
}

constexpr std::array kTypedControls{
    TypedControl{Id::kPortLabel, Bit(eCOM) | Bit(eLPT)},
    TypedControl{Id::kPortList, Bit(eCOM) | Bit(eLPT)},
    TypedControl{Id::kBaudLabel, Bit(eCOM)},
    TypedControl{Id::kBaudList, Bit(eCOM)},
    TypedControl{Id::kDataLabel, Bit(eCOM)},
    TypedControl{Id::kDataList, Bit(eCOM)},
    TypedControl{Id::kStopLabel, Bit(eCOM)},
    TypedControl{Id::kStopList, Bit(eCOM)},
    TypedControl{Id::kParityLabel, Bit(eCOM)},
    TypedControl{Id::kParityList, Bit(eCOM)},
    TypedControl{Id::kProtocolGroup, Bit(eCOM)},
    TypedControl{Id::kXOnXOffCheck, Bit(eCOM)},
    TypedControl{Id::kRtsCtsCheck, Bit(eCOM)},
    TypedControl{Id::kDtrDsrCheck, Bit(eCOM)},
    TypedControl{Id::kHostLabel, Bit(eTCP)},
    TypedControl{Id::kAddressLabel, Bit(eBTH)},
    TypedControl{Id::kHostEdit, Bit(eTCP) | Bit(eBTH)},
    TypedControl{Id::kServiceLabel, Bit(eTCP) | Bit(eBTH)},
    TypedControl{Id::kServiceEdit, Bit(eTCP) | Bit(eBTH)},
    TypedControl{Id::kFileLabel, Bit(eFILE)},
    TypedControl{Id::kFileEdit, Bit(eFILE)},
    TypedControl{Id::kChooseFileButton, Bit(eFILE)},
};

// The bit of an I/O type; none for a value outside the types.
unsigned TypeBit(LONG ioType) {
    // Only values from eNone to eBTH get a bit; e.g. a stored IOType of 40 yields 0, and then no
    // typed control is shown.
    return ioType >= eNone && ioType <= eBTH ? 1u << static_cast<unsigned>(ioType) : 0u;
}

// The types that show a control.
unsigned TypesShowing(int id) {
    const auto control = std::find_if(kTypedControls.begin(), kTypedControls.end(),
                                      [id](const TypedControl& typed) { return typed.id == id; });
    // A control not in the table is shown by no type.
    return control != kTypedControls.end() ? control->types : 0u;
}

// The list that shows a property's value (its texts by BrowsingTexts).
struct ListedProperty {
    DISPID dispid;
    int listId;
};

constexpr std::array kListedProperties{
    ListedProperty{VarnexDispId::Baud, Id::kBaudList},
    ListedProperty{VarnexDispId::Data, Id::kDataList},
    ListedProperty{VarnexDispId::Stop, Id::kStopList},
};

struct TextProperty {
    DISPID dispid;
    int editId;
};

constexpr std::array kTextProperties{
    TextProperty{VarnexDispId::Host, Id::kHostEdit},
    TextProperty{VarnexDispId::Service, Id::kServiceEdit},
};

struct FlagProperty {
    DISPID dispid;
    int checkId;
};

constexpr std::array kFlagProperties{
    FlagProperty{VarnexDispId::XOnXOff, Id::kXOnXOffCheck},
    FlagProperty{VarnexDispId::RTSCTS, Id::kRtsCtsCheck},
    FlagProperty{VarnexDispId::DTRDSR, Id::kDtrDsrCheck},
};

// Only ASCII letters are folded; every other character must match exactly.
char16_t AsciiUpper(char16_t c) {
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

bool EqualIgnoringCase(std::u16string_view a, std::u16string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char16_t x, char16_t y) { return AsciiUpper(x) == AsciiUpper(y); });
}

// The index of the entry equal to text (ignoring case or not); -1 for none.
int IndexOf(std::span<const std::u16string_view> texts, std::u16string_view text, bool ignoreCase) {
    for (size_t i = 0; i < texts.size(); ++i) {
        // The first match wins, so among duplicate entries the lower index is returned.
        if (ignoreCase ? EqualIgnoringCase(texts[i], text) : texts[i] == text) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

std::vector<std::u16string> ToItems(std::span<const std::u16string_view> texts) {
    return {texts.begin(), texts.end()};
}

// The list's text at index, or nothing for an index outside it.
std::optional<std::u16string> ItemAt(std::span<const std::u16string_view> texts, int index) {
    // Covers the -1 of a list with no selection as well as indexes past the end.
    if (index < 0 || static_cast<size_t>(index) >= texts.size()) {
        return std::nullopt;
    }
    return std::u16string(texts[static_cast<size_t>(index)]);
}

template <class Table>
auto FindBy(const Table& table, int id) {
    return std::find_if(table.begin(), table.end(), [id](const auto& row) {
        // Picks whichever id field the row type has, so one helper serves all three tables.
        if constexpr (requires { row.listId; }) {
            return row.listId == id;
        } else if constexpr (requires { row.editId; }) {
            return row.editId == id;
        } else {
            return row.checkId == id;
        }
    });
}

} // namespace

PageProperties CPropConnection::Properties() {
    return kProperties;
}

LONG CPropConnection::CurrentType() const {
    return Values().CurrentNumber(VarnexDispId::IOType);
}

int CPropConnection::LoadedPortIndex(LONG ioType) const {
    // Compares against the loaded Device, not the current one, so the port list reopens on the
    // object's own port; e.g. for entries COM1, COM2 a loaded "com2" gives 1.
    return IndexOf(BrowsingTexts(VarnexDispId::Device, ioType),
                   std::get<std::u16string>(Values().Loaded(VarnexDispId::Device)), true);
}

bool CPropConnection::ShowsDevice(LONG ioType) {
    // A type has a Device field if it shows the port list or the file edit; by the table that is
    // COM, LPT and FILE.
    return ((TypesShowing(Id::kPortList) | TypesShowing(Id::kFileEdit)) & TypeBit(ioType)) != 0;
}

std::u16string CPropConnection::ShownDevice(LONG ioType) const {
    if (ioType == eFILE) {
        return fileText_;
    }
    // For a port type this is the loaded port if the type lists it, and otherwise an empty string,
    // so an unmatched name is never carried into the new type.
    return ItemAt(BrowsingTexts(VarnexDispId::Device, ioType), LoadedPortIndex(ioType)).value_or(u"");
}

void CPropConnection::AfterLoad(DISPID dispid) {
    if (dispid == DISPID_UNKNOWN || dispid == VarnexDispId::Device || dispid == VarnexDispId::IOType) {
        // Reloading Device or IOType can change what Device means, so fileText_ is reseeded; for
        // non-file types the file edit is emptied.
        fileText_ = CurrentType() == eFILE ? Values().CurrentText(VarnexDispId::Device) : std::u16string();
    }
}

void CPropConnection::ShowLists() {
    // The IOType list is filled in type order, so ShowValue and OnSelected treat a list index as
    // the type value; these lists do not depend on the type, so eNone is passed.
    View()->SetItems(Id::kIOTypeList, ToItems(BrowsingTexts(VarnexDispId::IOType, eNone)));
    for (const ListedProperty& listed : kListedProperties) {
        View()->SetItems(listed.listId, ToItems(BrowsingTexts(listed.dispid, eNone)));
    }
    View()->SetItems(Id::kParityList, ToItems(BrowsingTexts(VarnexDispId::Parity, eNone)));
}

void CPropConnection::ShowControls(LONG ioType) {
    const unsigned bit = TypeBit(ioType);
    for (const TypedControl& control : kTypedControls) {
        // Every typed control is shown or hidden, so no control of the previous type stays
        // visible.
        View()->ShowControl(control.id, (control.types & bit) != 0);
    }
    View()->SetItems(Id::kPortList, ToItems(BrowsingTexts(VarnexDispId::Device, ioType)));
    // Selects by the loaded Device; -1 when this type does not list it.
    View()->Select(Id::kPortList, LoadedPortIndex(ioType));
    View()->Relayout();
}

void CPropConnection::ShowValue(DISPID dispid) {
    const CPageValues& values = Values();
    switch (dispid) {
    case VarnexDispId::IOType: {
        const LONG type = CurrentType();
        ShowControls(type);
        // The list index equals the type value; a type outside the range selects nothing.
        View()->Select(Id::kIOTypeList, type >= eNone && type <= eBTH ? type : -1);
        return;
    }
    case VarnexDispId::Device:
        View()->SetText(Id::kFileEdit, fileText_);
        // For File the edit above shows the Device; other types also select it in the port list,
        // or select nothing when it is absent.
        if (CurrentType() != eFILE) {
            View()->Select(Id::kPortList, IndexOf(BrowsingTexts(VarnexDispId::Device, CurrentType()),
                                                  values.CurrentText(VarnexDispId::Device), true));
        }
        return;
    case VarnexDispId::Parity:
        // Parity letters compare case-sensitively, unlike the other lists.
        View()->Select(Id::kParityList, IndexOf(ParityLetters(), values.CurrentText(dispid), false));
        return;
    default:
        break;
    }
    // The remaining DISPIDs are looked up in the listed, text and flag tables; a DISPID in none of
    // them shows nothing.
    for (const ListedProperty& listed : kListedProperties) {
        if (listed.dispid == dispid) {
            View()->Select(listed.listId,
                           IndexOf(BrowsingTexts(dispid, eNone), values.CurrentText(dispid), true));
        }
    }
    for (const TextProperty& text : kTextProperties) {
        if (text.dispid == dispid) {
            View()->SetText(text.editId, values.CurrentText(dispid));
        }
    }
    for (const FlagProperty& flag : kFlagProperties) {
        if (flag.dispid == dispid) {
            View()->SetCheck(flag.checkId, values.CurrentNumber(dispid) != 0);
        }
    }
}

void CPropConnection::OnSelected(int id, int index) {
    CPageValues& values = Values();
    if (id == Id::kIOTypeList) {
        // Deselection and reselecting the current type are ignored, so neither marks the page
        // dirty.
        if (index < 0 || index == CurrentType()) {
            return;
        }
        values.SetCurrent(VarnexDispId::IOType, LONG{index});
        // Going back to the loaded type restores the loaded Device, and for File also restores the
        // loaded path in the file edit.
        const bool loadedType = index == std::get<LONG>(values.Loaded(VarnexDispId::IOType));
        if (loadedType && index == eFILE) {
            fileText_ = std::get<std::u16string>(values.Loaded(VarnexDispId::Device));
        }
        // The Device follows the field the new type shows, so that a port name never becomes a
        // file name (or the other way round); back at the loaded type it is the loaded Device. A
        // type that shows no such field leaves the Device as it is.
        if (loadedType) {
            values.SetCurrent(VarnexDispId::Device, values.Loaded(VarnexDispId::Device));
        } else if (ShowsDevice(index)) {
            // e.g. from COM to FILE, Device becomes fileText_; from FILE to LPT, it becomes the
            // loaded port if LPT lists it, and otherwise becomes empty.
            values.SetCurrent(VarnexDispId::Device, ShownDevice(index));
        }
        // Events may arrive without a view; the values still change and the page is still marked
        // dirty.
        if (View() != nullptr) {
            ShowControls(index);
            View()->SetText(Id::kFileEdit, fileText_);
        }
        MarkDirty();
        return;
    }
    std::optional<std::u16string> text;
    DISPID dispid = DISPID_UNKNOWN;
    if (id == Id::kPortList) {
        dispid = VarnexDispId::Device;
        // The index is read against the current type's entries, the same list ShowControls filled.
        text = ItemAt(BrowsingTexts(dispid, CurrentType()), index);
    } else if (id == Id::kParityList) {
        dispid = VarnexDispId::Parity;
        text = ItemAt(ParityLetters(), index);
    } else if (const auto listed = FindBy(kListedProperties, id); listed != kListedProperties.end()) {
        dispid = listed->dispid;
        text = ItemAt(BrowsingTexts(dispid, eNone), index);
    }
    // An index outside the list, or an id in no table, leaves the values unchanged.
    if (text) {
        values.SetCurrent(dispid, std::move(*text));
        MarkDirty();
    }
}

void CPropConnection::OnTextChanged(int id, const std::u16string& text) {
    if (id == Id::kFileEdit) {
        fileText_ = text;
        // For other types the text is only kept in fileText_, for a later switch to File.
        if (CurrentType() == eFILE) {
            Values().SetCurrent(VarnexDispId::Device, text);
            // Typing can bring the text back to the loaded value, so this uses MarkDirtyIfEdited
            // rather than MarkDirty.
            MarkDirtyIfEdited(VarnexDispId::Device);
        }
        return;
    }
    if (const auto edit = FindBy(kTextProperties, id); edit != kTextProperties.end()) {
        Values().SetCurrent(edit->dispid, text);
        MarkDirtyIfEdited(edit->dispid);
    }
}

void CPropConnection::OnClicked(int id, bool checked) {
    if (id == Id::kChooseFileButton) {
        // Without a view, or when the chooser is cancelled, nothing changes.
        if (std::optional<std::u16string> path = View() != nullptr ? View()->ChooseFile() : std::nullopt) {
            fileText_ = *path;
            View()->SetText(Id::kFileEdit, fileText_);
            Values().SetCurrent(VarnexDispId::Device, std::move(*path));
            MarkDirty();
        }
        return;
    }
    if (id == Id::kAboutButton) {
        ShowVarnexAboutBox();
        return;
    }
    if (const auto flag = FindBy(kFlagProperties, id); flag != kFlagProperties.end()) {
        // Checked stores -1, the same value Load stores for a true flag.
        Values().SetCurrent(flag->dispid, LONG{checked ? -1 : 0});
        MarkDirty();
    }
}

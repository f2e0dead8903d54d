/*
 * Maps state codes to names by a linear search of a fixed table of serial and socket event codes,
 * and returns a placeholder text for any code not in the table.
 */
#include "connector/control/StateNames.h"

#include "connector/io/VxState.h"

#include <array>
#include <utility>

namespace {

using namespace std::string_view_literals;

// The 20 in the type must match the entries given, since missing entries would be
// value-initialized with code 0 and an empty name; if two entries shared a code, the first would
// win.
constexpr std::array<std::pair<int32_t, std::u16string_view>, 20> kStateNames{{
    {e_State_COM_EV_BREAK, u"BREAK"sv},
    {e_State_COM_EV_CTS, u"CTS"sv},
    {e_State_COM_EV_DSR, u"DSR"sv},
    {e_State_COM_EV_ERR, u"ERR"sv},
    {e_State_COM_EV_PERR, u"PERR"sv},
    {e_State_COM_EV_RING, u"RING"sv},
    {e_State_COM_EV_RLSD, u"RLSD"sv},
    {e_State_COM_EV_RXCHAR, u"RXCHAR"sv},
    {e_State_COM_EV_RX80FULL, u"RX80FULL"sv},
    {e_State_COM_EV_TXEMPTY, u"TXEMPTY"sv},
    {e_State_TCP_EV_READ, u"READ"sv},
    {e_State_TCP_EV_WRITE, u"WRITE"sv},
    {e_State_TCP_EV_OOB, u"OOB"sv},
    {e_State_TCP_EV_ACCEPT, u"ACCEPT"sv},
    {e_State_TCP_EV_CONNECT, u"CONNECT"sv},
    {e_State_TCP_EV_CLOSE, u"CLOSE"sv},
    {e_State_TCP_EV_QOS, u"QOS"sv},
    {e_State_TCP_EV_GROUP_QOS, u"GROUP_QOS"sv},
    {e_State_TCP_EV_ROUTING_INTERFACE_CHANGE, u"ROUTING_INTERFACE_CHANGE"sv},
    {e_State_TCP_EV_ADDRESS_LIST_CHANGE, u"ADDRESS_LIST_CHANGE"sv},
}};

// The same text is returned for every code the table lacks, so callers cannot tell unnamed codes
// apart by it.
constexpr std::u16string_view kUnnamedState = u"#########################"sv;

} // namespace

// The returned view refers to static data and stays valid for the whole program.
std::u16string_view StateName(int32_t state) {
    for (const auto& [code, name] : kStateNames) {
        if (code == state) {
            return name;
        }
    }
    return kUnnamedState;
}

/*
 * Maps each network event bit to its state code. The row order is the order in which CollectStates
 * reports the states.
 */
#include "connector/io/SocketStateTable.h"

#include "connector/io/VxState.h"

const std::array<StateBit, 10> kSocketEventTable{{
    {FD_READ, e_State_TCP_EV_READ},
    {FD_WRITE, e_State_TCP_EV_WRITE},
    {FD_OOB, e_State_TCP_EV_OOB},
    {FD_ACCEPT, e_State_TCP_EV_ACCEPT},
    {FD_CONNECT, e_State_TCP_EV_CONNECT},
    {FD_CLOSE, e_State_TCP_EV_CLOSE},
    {FD_QOS, e_State_TCP_EV_QOS},
    {FD_GROUP_QOS, e_State_TCP_EV_GROUP_QOS},
    {FD_ROUTING_INTERFACE_CHANGE, e_State_TCP_EV_ROUTING_INTERFACE_CHANGE},
    {FD_ADDRESS_LIST_CHANGE, e_State_TCP_EV_ADDRESS_LIST_CHANGE},
}};

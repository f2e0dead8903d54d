#pragma once

#include <cstdint>

// Codes of line and connection states (etag_VX_State). They travel as 32-bit integers between
// the devices, the control and its host; each group has a base member equal to its first code.
enum etag_VX_State : int32_t {
    e_State_COM_EV_Base = 1000,
    e_State_COM_EV_BREAK = 1000,
    e_State_COM_EV_CTS = 1001,
    e_State_COM_EV_DSR = 1002,
    e_State_COM_EV_ERR = 1003,
    e_State_COM_EV_PERR = 1004,
    e_State_COM_EV_RING = 1005,
    e_State_COM_EV_RLSD = 1006,
    e_State_COM_EV_RXCHAR = 1007,
    e_State_COM_EV_RX80FULL = 1008,
    e_State_COM_EV_TXEMPTY = 1009,

    e_State_COM_GET_Base = 1100,
    e_State_COM_GET_CTS = 1100,
    e_State_COM_GET_DSR = 1101,
    e_State_COM_GET_RING = 1102,
    e_State_COM_GET_RSLD = 1103,

    e_State_COM_SET_Base = 1200,
    e_State_COM_SET_DTRCLR = 1200,
    e_State_COM_SET_RTSCLR = 1201,
    e_State_COM_SET_DTRSET = 1202,
    e_State_COM_SET_RTSSET = 1203,
    e_State_COM_SET_XOFF = 1204,
    e_State_COM_SET_XON = 1205,
    // Despite its name, 1206 puts the line into the break state and 1207 ends it.
    e_State_COM_SET_BREAKCLR = 1206,
    e_State_COM_SET_BREAKSET = 1207,

    e_State_TCP_EV_Base = 2000,
    e_State_TCP_EV_READ = 2000,
    e_State_TCP_EV_WRITE = 2001,
    e_State_TCP_EV_OOB = 2002,
    e_State_TCP_EV_ACCEPT = 2003,
    e_State_TCP_EV_CONNECT = 2004,
    e_State_TCP_EV_CLOSE = 2005,
    e_State_TCP_EV_QOS = 2006,
    e_State_TCP_EV_GROUP_QOS = 2007,
    e_State_TCP_EV_ROUTING_INTERFACE_CHANGE = 2008,
    e_State_TCP_EV_ADDRESS_LIST_CHANGE = 2009,

    e_State_PAR_GET_Base = 3000,
    e_State_PAR_GET_INIT = 3000,
    e_State_PAR_GET_AUTOFEED = 3001,
    e_State_PAR_GET_PAPER_EMPTY = 3002,
    e_State_PAR_GET_OFF_LINE = 3003,
    e_State_PAR_GET_POWER_OFF = 3004,
    e_State_PAR_GET_NOT_CONNECTED = 3005,
    e_State_PAR_GET_BUSY = 3006,
    e_State_PAR_GET_SELECTED = 3007,
};

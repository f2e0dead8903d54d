#pragma once

#include "connector/io/StateTable.h"

#include <array>
#include <cstdint>

// Network event bits of a socket, as the socket devices report them.
inline constexpr uint32_t FD_READ = 0x001;
inline constexpr uint32_t FD_WRITE = 0x002;
inline constexpr uint32_t FD_OOB = 0x004;
inline constexpr uint32_t FD_ACCEPT = 0x008;
inline constexpr uint32_t FD_CONNECT = 0x010;
inline constexpr uint32_t FD_CLOSE = 0x020;
inline constexpr uint32_t FD_QOS = 0x040;
inline constexpr uint32_t FD_GROUP_QOS = 0x080;
inline constexpr uint32_t FD_ROUTING_INTERFACE_CHANGE = 0x100;
inline constexpr uint32_t FD_ADDRESS_LIST_CHANGE = 0x200;

// Socket events to state codes 2000-2009, in the order states are reported.
extern const std::array<StateBit, 10> kSocketEventTable;

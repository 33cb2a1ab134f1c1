/*
 * Gives each member of a back-end analytics event record one compile-time C-string name, so every
 * writer and reader of a record spells the members the same way.
 */
#pragma once

namespace Veltrix::Parlora::Events {

// Member names of a back-end analytics event record (see BigQueryEventFactory).
struct EventParamsKeys {
    static constexpr const char* SEQ_NUM = "seqNum";
    static constexpr const char* WIFI = "wifi";
    static constexpr const char* JB = "jb";
    static constexpr const char* RP = "rp";
    static constexpr const char* RTS = "rts";
    static constexpr const char* RES = "res";
    static constexpr const char* EID = "eid";
    static constexpr const char* GID = "gid";
    // P1 to P5 name five numbered members of the record.
    static constexpr const char* P1 = "p1";
    static constexpr const char* P2 = "p2";
    static constexpr const char* P3 = "p3";
    static constexpr const char* P4 = "p4";
    static constexpr const char* P5 = "p5";
    static constexpr const char* DATA = "data";
};

} // namespace Veltrix::Parlora::Events

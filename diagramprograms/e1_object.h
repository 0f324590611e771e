#pragma once
// The program-wide e1_object instance. While a borehole diagram program
// object (e2_object) lives, g_e1_instance points to an e1_object that it
// created; the diagram routines reach the model sources and the other
// e1_object operations through it. The operations are added to the class
// as the routines that use them are built.
class e1_object {
public:
    e1_object() = default;
    virtual ~e1_object() = default;
    e1_object(const e1_object&) = delete;
    e1_object& operator=(const e1_object&) = delete;
};

// Null unless an e2_object lives.
extern e1_object* g_e1_instance;

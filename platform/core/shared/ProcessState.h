// Objects that must exist once per process although every shared library of
// the suite links its own copy of the platform (the resource registry, the
// table of loaded modules, the current resource module). They live in one
// small shared library that every copy reaches by the same name.
#pragma once

namespace plat {

// The process's object for the name: made by make() on the first call from
// any module, never destroyed. Every caller of one name must agree on the
// type (the same source, built once).
void* ProcessSlot(const char* name, void* (*make)());

template <class T>
T& ProcessWide(const char* name) {
    return *static_cast<T*>(ProcessSlot(name, []() -> void* { return new T(); }));
}

}  // namespace plat

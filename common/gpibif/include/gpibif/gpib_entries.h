// The entry points of an instrument module (GPIB<language>.DLL), by ordinal.
// An instrument handle is made by the module and given back to it; a type
// index counts from 0. Texts are the module's, valid while the module is.
#pragma once

#include <plat/types.h>

namespace gpib {

using Handle = void*;

enum Ordinal : WORD {
  kInitialise = 42,      // (module instance) once after binding
  kRefresh = 10,         // () the configuration may have changed
  kTypeCount = 2,        // () number of instrument types
  kTypeName = 3,         // (type index) the type's name
  kTypeIndex = 7,        // (name) index of the type, -1 when none
  kTypeDescription = 4,  // (type index) a text, may be empty
  kCreate = 5,           // (name) a new instrument, null when none of that name
  kRelease = 6,          // (handle)
  kSetAddress = 8,       // (handle, bus address)
  kOpen = 9,             // (handle) 1 when the instrument answered
  kSelfTest = 35,        // (handle) non-zero when it passed
  kIsSubUnit = 33,       // (handle) non-zero when it exists only as a companion
  kCompanion = 34,       // (handle) the companion (owned by the instrument) or null
  kName = 14,            // (handle) the instrument's name
};

using InitialiseFn = void (*)(HINSTANCE module);
using RefreshFn = void (*)();
using TypeCountFn = int (*)();
using TypeNameFn = const char* (*)(int type);
using TypeIndexFn = int (*)(const char* name);
using TypeDescriptionFn = const char* (*)(int type);
using CreateFn = Handle (*)(const char* name);
using ReleaseFn = void (*)(Handle instrument);
using SetAddressFn = void (*)(Handle instrument, int address);
using OpenFn = int (*)(Handle instrument);
using SelfTestFn = int (*)(Handle instrument);
using IsSubUnitFn = int (*)(Handle instrument);
using CompanionFn = Handle (*)(Handle instrument);
using NameFn = const char* (*)(Handle instrument);
// DLLINTERFACEVERSION, by name; optional.
using InterfaceVersionFn = int (*)();

}  // namespace gpib

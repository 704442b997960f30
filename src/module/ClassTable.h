#pragma once
// The plug-in's boundary: Initialize, Finalize and the exported class table
// through which the host finds and creates each exported class.

#include "rtl/Component.h"

enum class TExportedKind { Form, Frame, Dialog, DataModule, Action, Object };

struct TExportedClass
{
    const char* Name;            // the Delphi class name, "TLineFrame"
    const char* BaseName;        // its base class, "TStdFrame"
    TExportedKind Kind;
    // Two-phase creation with the owner; nullptr for a class the module makes
    // itself, of which the host reads only the type.
    TComponent* (*Create)(TComponent* owner);
};

extern "C" {
// Runs the units' start-up; they do no work of their own.
void Initialize();
// Runs the units' shut-down.
void Finalize();
// The exported classes; *count receives their number.
const TExportedClass* ExportedClasses(int* count);
// One class by name (case-insensitive), nullptr when the module has none.
const TExportedClass* FindExportedClass(const char* name);
// Creates a class by name with the owner; raises Exception for a name the
// module does not export and for a class that has type information only.
TComponent* CreateExportedClass(const char* name, TComponent* owner);
}

namespace ClassTable {
// Signatures of the exports, for hosts that resolve them with dlsym.
using InitializeProc = void (*)();
using FinalizeProc = void (*)();
using ExportedClassesProc = const TExportedClass* (*)(int*);
using FindExportedClassProc = const TExportedClass* (*)(const char*);
using CreateExportedClassProc = TComponent* (*)(const char*, TComponent*);

template <class T>
TComponent* Factory(TComponent* owner) { return Create<T>(owner); }
}

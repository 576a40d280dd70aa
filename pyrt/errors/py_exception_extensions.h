// Reporters of start-up and type-initialisation failures. Each raises its
// exception chained to the error pending at the call (if any).
#pragma once

#include <Python.h>

// Start-up and initialisation codes.
enum PyShInitCode : int {
    kPyShInit_AddVersion = -1001,
    kPyShInit_AddSubmodule = -1002,
    kPyShInit_CreateModule = -1003,
    kPyShInit_AddVersionType = -1004,
    kPyShInit_AttachPrivate = -1005,
    kPyShInit_BuildTree = -1006,
    kPyShInit_StartHost = -1007,
    kPyShInit_ImportCastModule = -1008,
    kPyShInit_ImportDependencies = -1009,
    kPyShInit_AddCapsule = -1012,
    kPyShInit_BuildEnum = -1013,
    kPyShInit_AddType = -1014,
    kPyShInit_ReadyType = -1015,
    kPyShInit_HostMarker = -1016,
    kPyShInit_AdditionalIfcsMarker = -1017,
    kPyShInit_ImplicitIfcsMarker = -1018,
    kPyShInit_AddThreshold = -1019,
    kPyShInit_InstallStatic = -1020,
    kPyShInit_CastableMarker = -1021,
};

void PyShlErr_ModulePyInitError(const char* module, int code);
void PyShlErr_ModuleInitializationInternalError(int code, const char* name);
void PyShlErr_ModuleInitializationInternalError(int code, const char* parent, const char* child);
void PyShlErr_TypeInitializationInternalError(int code, const char* type);
void PyShlErr_TypeInitializationInternalError(int code, const char* owner, const char* name);
void PyShlErr_CapsuleImportError(const char* capsule);
void PyShlErr_DependencyImportError(const char* module);
void PyShlErr_UnableToImportModule(const char* module);
void PyShlErr_UnableToImportType(PyObject* type_name, const char* module);
// Sets TypeError with the binding text (replacing any pending error), then
// chains ImportError "enum type '%s' is not initialized" to it.
void PyShlErr_EnumTypeInitialization(const char* binding_text, const char* enum_name);

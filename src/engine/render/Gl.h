#pragma once
// The one place the engine includes GL: epoxy's header only (never Khronos' own in the
// same file), so every entry point goes through epoxy's dispatch.

#include <epoxy/gl.h>

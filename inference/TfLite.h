#pragma once
// The inference C API the game is written against: a system TensorFlow Lite C library when the
// build found one, otherwise this repository's own runtime with the same interface.
#ifdef INKSTORY_SYSTEM_TFLITE
#include "tensorflow/lite/c/c_api.h"
#else
#include "inference/CApi.h"
#endif

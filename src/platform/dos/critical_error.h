// What a DOS critical-error handler records, kept for the main flow to read.
//
// Under DOS the handler ran inside the failing call, stored the device word and
// error code, raised the retry flag and answered "fail". Here the file layer
// records the same facts when a call meets a device fault; nothing else calls
// raise_critical_error.
#pragma once

#include <cstdint>

struct CriticalErrorState {
  bool pending = false;
  uint16_t device_word = 0;     // bit 15 clear: disk, drive number in the low byte
  uint8_t error_code = 0;       // DOS critical-error code 0..12
  uint16_t last_dos_error = 0;  // code of the latest failing DOS call
};

extern CriticalErrorState critical_error;
// Raised by a critical error and by a failed write; keeps retry loops going.
extern int16_t retry_flag;

// Records a device fault exactly as the DOS handler did (last DOS error 83).
void raise_critical_error(uint16_t device_word, uint8_t error_code);
// Records the code of a failing call that was not a device fault.
void set_last_dos_error(uint16_t code);

constexpr uint16_t kCharacterDevice = 0x8000;
// The drive number (0 for A .. 25 for Z) in a disk's device word.
constexpr uint16_t kDriveNumberMask = 0x00ff;
constexpr uint8_t kCritWriteProtect = 0;
constexpr uint8_t kCritNotReady = 2;
constexpr uint8_t kCritOutOfPaper = 9;
constexpr uint8_t kCritWriteFault = 10;
constexpr uint8_t kCritReadFault = 11;
constexpr uint16_t kDosDeviceError = 83;

/*
 * Holds the one shared critical-error record and retry flag: a device fault fills every field and
 * raises the flag, while other failing calls only replace the error code.
 */
#include "platform/dos/critical_error.h"

CriticalErrorState critical_error;
int16_t retry_flag = 0;

void raise_critical_error(uint16_t device_word, uint8_t error_code) {
  retry_flag = 1;
  critical_error.device_word = device_word;
  critical_error.pending = true;
  critical_error.error_code = error_code;
  critical_error.last_dos_error = kDosDeviceError;
}

// Pending, device word, error code and the retry flag keep whatever the last device fault left.
void set_last_dos_error(uint16_t code) { critical_error.last_dos_error = code; }

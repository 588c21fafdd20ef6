#include "cards/bulk_store.h"

#include <cstdio>
#include <string>

#include "core/services.h"
#include "platform/dos/critical_error.h"
#include "platform/table/table.h"

std::vector<UnfitNumber> store_with_retry(const std::function<int(std::vector<UnfitNumber>* unfit)>& store,
                                          const int* fields) {
  std::vector<UnfitNumber> unfit;
  do {
    retry_flag = 0;
    // A failure code left from an earlier call must not name the cause of
    // this one; a pending critical error is shown with it, as DOS did.
    if (!critical_error.pending) set_last_dos_error(0);
    unfit.clear();
    if (store(&unfit) != 0) {
      retry_flag = 1;
      show_file_failure(tbl_name());
    }
  } while (retry_flag);
  for (const UnfitNumber& u : unfit) {
    char shown[40];
    std::snprintf(shown, sizeof shown, "%.2f", u.value);
    show_error_box(tbl_name() + ": " + shown + " does not fit the field " + fld_name(fields[u.field]) +
                   "; nothing was written.");
  }
  return unfit;
}

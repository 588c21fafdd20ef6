#include "tools/import/import_commands.h"
int import_prices(ImportContext&, const CsvInput&, const ImportOptions&, ImportOutcome* out) { out->errors.push_back("x"); return 2; }

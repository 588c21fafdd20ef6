// The program's settings: the configuration in memory and the current work file.
#pragma once

#include <cstdint>
#include <string>

// The current card set as the edition configuration describes it: the copy of
// a catalogue record under the configuration's field names. Segment k of the
// set is VALFILE[k], BEG_NO[k], BEG_CARDS[k], NO_CARDS[k] (k = 0..2).
struct WorkFile {
  std::string FILENAME;  // trailing blanks removed
  int16_t FIRSTCARD = 1;
  std::string VALFILE[3];  // value-file letters as stored
  double BEG_NO[3] = {0, 0, 0};
  double BEG_CARDS[3] = {0, 0, 0};
  double NO_CARDS[3] = {0, 0, 0};
};

// Every configuration value in memory. Texts are held as the tables store
// them, blank padding included, unless noted.
struct Settings {
  // The set the collector works on. A whole member, so that a walk over the
  // catalogue (the update, reports of several sets) can keep it and put it
  // back in one assignment.
  WorkFile work;
  // From the user configuration TALHND.CFG, shared by all editions.
  std::string PRINTER;  // LPT1..LPT3, COM1..COM3, FILE or SCRN
  std::string DATADIR;  // the data drive letter
  float FSDOLLARS = 0;
  std::string PRTFILE;
  std::string FF;  // "Y": form feed after a printed report
  // From the edition configuration.
  int16_t PCTVAL = 0;
  double CARDSSIZE = 0;
  int16_t CARDCSIZE = 0;
  int16_t MAXCARDS = 0;
  int16_t YEAR = 0;
  int16_t SORTORDER = 1;
  int16_t PERSORT = 1;
  // " SET" while the work file is the complete-sets entry, else "CARD".
  std::string item_noun = "CARD";

  // The data drive letter (DATADIR's first character).
  char data_drive() const { return DATADIR.empty() ? 'C' : DATADIR[0]; }
};

extern Settings settings;

// The work file's value-file letter of segment 1 names the complete-sets entry
// when it equals "C" over its own length (so an empty letter does too).
std::string item_noun_for(const std::string& valfile1);

// A walk over the catalogue (Update All Data Files, a report of several
// sets) loads each set into `settings.work` in turn. While it runs, this
// keeps the collector's own work file and its noun, and puts them back when
// it goes out of scope. A run that ends inside the walk (a lost terminal)
// calls restore_kept_work_file() first, so that the settings it stores still
// name the set the collector chose, not the one the walk had reached.
class WorkFileKeeper {
 public:
  WorkFileKeeper();
  ~WorkFileKeeper();
  WorkFileKeeper(const WorkFileKeeper&) = delete;
  WorkFileKeeper& operator=(const WorkFileKeeper&) = delete;

  // Puts the kept work file back now (the walk is over before its scope).
  void restore() const;

 private:
  friend void restore_kept_work_file();

  WorkFile work_;
  std::string noun_;
  const WorkFileKeeper* outer_;
};

// Puts back the work file kept by the outermost walk under way, if any.
void restore_kept_work_file();

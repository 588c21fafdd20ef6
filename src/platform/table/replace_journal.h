// Replacing several files as one change: each new file is written beside the
// file it replaces, and a journal in the program directory lists the pairs.
// Once every new file is complete and synced, the journal is marked committed
// (written beside and renamed into place, so it is whole or absent), then the
// new files are renamed over the old ones one by one and the journal removed.
//
// A run killed at any moment leaves a journal that the next start completes
// (complete_replace_journal): a committed one has its remaining renames done,
// one that was still being prepared has its new files removed. Either way
// every file is then as it was before the change, or as after it.
#pragma once

#include <string>
#include <vector>

// The journal's name in the program directory.
inline constexpr const char* kReplaceJournalName = "TALHND.JNL";

class ReplaceJournal {
 public:
  // `journal` is the host path of the journal file.
  explicit ReplaceJournal(std::string journal);
  ~ReplaceJournal();  // abandons a change that was not committed
  ReplaceJournal(const ReplaceJournal&) = delete;
  ReplaceJournal& operator=(const ReplaceJournal&) = delete;

  // A copy of the file at host path `host` (its target, when it is a symbolic
  // link), made beside it for the change; its host path in *copy. Staging the
  // same file twice gives the same copy. false and the reason when it fails.
  bool stage(const std::string& host, std::string* copy, std::string* why);
  // The host path of the copy of a staged file ("" when not staged).
  std::string copy_of(const std::string& host) const;

  // Syncs the copies, commits the journal and puts every copy in place.
  bool commit(std::string* why);
  // Removes the copies and the journal: nothing changes.
  void abandon();

 private:
  struct Entry {
    std::string copy, target;
  };
  bool write_journal(bool committed, std::string* why);
  std::string journal_;
  std::vector<Entry> entries_;
  bool done_ = false;
};

// What the start found.
enum class JournalOutcome { kNone, kCompleted, kRolledBack, kFailed };
// Completes or rolls back the change the journal at `journal` describes, then
// removes it. On kFailed *why says why and the journal stays for a later try.
JournalOutcome complete_replace_journal(const std::string& journal, std::string* why);

#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "presetfiles/PresetData.h"
#include "catalogue/PresetDatabaseModel.h"
#include "presets/browser/PresetInfoViewer.h"
#include "catalogue/SqlCondition.h"

namespace Brivant::JuceBrivantLib
{
class PresetBrowser;

/** The canonical absolute form of path, or path unchanged when it cannot be made canonical. */
std::string canonicalPresetPath(const std::string& path);

/**
    What the catalogue records: the presets' rows with their file stamps, their characteristics, and
    the instruments, packs, types and sound designers they name; the deletions, favourites and edits
    of presets, and the clean-up of names no preset uses.

    Threads: called on the message thread (saves, edits, deletions) and on the rebuild task (the
    walk's names and rows, the clean-up), at the same time too. It keeps no state of its own but the
    presets the user changed while a rebuild runs, which that rebuild leaves as they are; both
    threads' statements go through the model's connection, which takes them in turns. A method asked
    for a transaction of its own opens one only while no background rebuild runs, since the
    connection's transaction is then the rebuild's. Neither copied nor moved.
*/
class CatalogueRecords
{
public:
    /** rebuildIdle tells whether no background rebuild runs; it is asked on both threads. */
    CatalogueRecords(PresetDatabaseModel& model, std::function<bool()> rebuildIdle);
    CatalogueRecords(const CatalogueRecords&) = delete;
    CatalogueRecords& operator=(const CatalogueRecords&) = delete;

    /** Records the preset file, adding its names; returns its key (0 for a text the catalogue cannot hold). */
    int AddOrUpdatePreset(const PresetDataId& preset, const std::string& filePath, std::uint64_t time,
                          bool ownTransaction);
    /** Inserts the preset's row, its names recorded already; pathIsCanonical spares making the path canonical. */
    int RecordPresetRow(const PresetDataId& preset, const std::string& filePath, std::uint64_t time,
                        bool ownTransaction, bool pathIsCanonical);
    /** Rewrites a changed file's row (by key) from names recorded already, with its characteristics. */
    void UpdateChangedPreset(const PresetDataId& preset, const std::string& key, std::uint64_t time,
                             bool ownTransaction);
    /** Inserts (or replaces) the row of a file, made canonical; returns its key. */
    int InsertPresetRow(const PresetDataId& preset, int typeKey, int instrument, int soundDesignerKey, int packKey,
                        const std::string& filePath, const std::string& comment, std::uint64_t time,
                        const std::string& mode, bool favorite);
    /** Sets a row's time and each column given (an empty text, or a false flag, leaves its column). */
    void UpdatePresetRow(const std::string& key, const std::string& soundDesignerKey, bool favorite,
                         const std::string& comment, std::uint64_t time, const std::string& mode,
                         const std::string& typeKey, const std::string& packKey, const std::string& name,
                         const std::string& filePath, bool withComment, bool withFavorite);

    /** Enters an instrument row unless it exists; nothing for index 0 or no name. */
    void AddInstrumentRow(int index, const std::string& name, const std::string& version);
    /** Enters the instrument of the instrument table with that name; its index, 0 when unknown. */
    int AddInstrumentByName(const std::string& name, const std::string& version);
    /** The key of a pack, a sound designer or a type, entered when missing; 0 for no name. */
    int GetPackKey(const std::string& name, bool factory);
    int GetSoundDesignerKey(const std::string& name);
    int GetTypeKey(const std::string& name);
    /** Enters the characteristics that are missing. */
    void AddCharacteristics(const std::vector<std::string>& names);
    /** Makes the preset's characteristics exactly those names (recorded already). */
    void LinkPresetToCharacteristics(const std::vector<std::string>& names, const std::string& key,
                                     bool ownTransaction);
    /** The names of a rebuild step, entered in bulk where missing. */
    void InsertInstruments(const std::set<InstrumentIndex>& instruments);
    void InsertTypes(const std::set<std::string>& names);
    void InsertSoundDesigners(const std::set<std::string>& names);
    void InsertPacks(const std::set<std::pair<std::string, bool>>& packs);
    void InsertCharacteristics(const std::set<std::string>& names);

    /** Deletes a preset's row, links and playlist slots, and its file when a path is given. */
    void DeletePreset(const std::string& key, const std::string& filePath);
    /** DeletePreset of the file that the key records. */
    void DeletePresetByKey(const std::string& key);
    /** DeletePreset of the row that records the file. */
    void DeletePresetByPath(const std::string& filePath);
    /** The file that the key records; empty when none. */
    std::string GetPresetFilePath(const std::string& key);
    /**
        Marks the presets' files as favourites, or not, and then their rows, one preset after the
        other; stops at the first file that does not take the mark and gives false.
    */
    bool SetFavorite(const std::vector<std::string>& keys, bool favorite);
    /** Sets one integer column of the presets' rows. */
    void SetColumnForKeys(const std::vector<std::string>& keys, const std::string& column, const std::string& value);
    /**
        Writes an edit of the info panel to the preset's file (renamed or moved to another bank as
        the fields say) and row; an edit of the selected preset becomes the selection, and the
        browser's preset store is told of it. Message thread only.
    */
    void UpdatePresetInfo(PresetInfoViewer::InfoFields& fields, const std::string& key, bool updateComment,
                          bool updateCharacteristics, PresetBrowser* browser);
    /** Deletes the packs (but "User"), types, sound designers and characteristics that no preset uses. */
    void RemoveUnusedEntries(bool ownTransaction);
    /** Deletes the rows of table whose key no row of source names in column (and, when given, extra holds). */
    void DeleteUnused(const std::string& table, const std::string& column, const std::string& source,
                      const std::string& extra);
    /** The statement's one integer; 0 when it gives none. */
    int QueryInt(const SqlCondition& statement);

    /**
        Runs write, a background rebuild's write of a preset (by key, or by path when new) that it
        read earlier, unless the user changed that preset since the rebuild began: the user's row
        then stays, and the next rebuild reads the file again. Rebuild task.
    */
    void WriteUnlessEdited(const std::string& key, const std::string& path, const std::function<void()>& write);
    /** Forgets the presets the user changed while the rebuild ran, once it has ended. */
    void ForgetEditsDuringRebuild();

private:
    /** Notes a preset (by key, canonical path or both) that the user changes while a background rebuild runs. */
    void NoteEdited(const std::string& key, const std::string& path);
    /** InsertPresetRow for a path that is canonical already. */
    int InsertCanonicalRow(const PresetDataId& preset, int typeKey, int instrument, int soundDesignerKey, int packKey,
                           const std::string& canonical, const std::string& comment, std::uint64_t time,
                           std::int64_t mode, bool favorite);
    int LookUpKey(const std::string& sql, const SqlValues& values);
    /** A transaction when one is wanted and no background rebuild runs; null otherwise. */
    std::unique_ptr<Transaction> OpenOwnTransaction(bool wanted);
    /** The edited preset's file (path) and its row's sound designer; false, logged, when it cannot be edited. */
    bool FindEditedFile(const PresetInfoViewer::InfoFields& fields, const std::string& key, std::string& path,
                        std::string& soundDesignerKey);
    /** The edited preset's file once written where its bank says (empty: not written); the old one goes if it moved. */
    std::string WriteEditedFile(const std::string& path, const PresetData& preset, bool moved);

    PresetDatabaseModel& mModel;
    std::function<bool()> mRebuildIdle;
    // The presets the user changed while the background rebuild runs: noted on the message thread,
    // read by the rebuild task; a note and a rebuild's write of the same preset never cross.
    std::mutex mEditedMutex;
    std::set<std::string> mEditedKeys;
    std::set<std::string> mEditedPaths;
};
} // namespace Brivant::JuceBrivantLib

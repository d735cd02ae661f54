#pragma once

#include <string>
#include <vector>

namespace Brivant::JuceBrivantLib
{
/**
    The preset info viewer: shows and edits the metadata of the presets selected in the browser.
    This form holds the record of one selection that the catalogue reads and writes.
*/
class PresetInfoViewer
{
public:
    /** The text that stands in a field whose value differs between the selected presets. */
    static constexpr const char* kMultipleSelection = "Multiple Selection";

    /** The metadata of the selected presets; a field holding kMultipleSelection differs between them. */
    struct InfoFields
    {
        std::string name;
        std::vector<std::string> keyIds;
        std::string comment;
        std::string packName;
        std::string packId;
        std::string instrumentName;
        std::string soundDesigner;
        std::string typeId;
        std::string typeName;
        std::string favorite;
        std::string filePath;
        bool hasFactory = false;

        /** Empties every field. */
        void Clear() { *this = InfoFields(); }
    };
};
} // namespace Brivant::JuceBrivantLib

#pragma once
// The main-window controls that the export and the database choice touch, asked at the moment
// they are needed. The main window implements it; tests use plain fields.
#include <string>

namespace amibroker {

class IAmiWindow {
public:
    virtual ~IAmiWindow() = default;
    virtual std::string DatabaseLabel() const = 0;  // lblDatabaseName caption
    virtual void SetDatabaseLabel(const std::string& text) = 0;
    virtual std::string AmiErrorCaption() const = 0;  // cmdAmiError caption
    virtual void SetAmiErrorCaption(const std::string& caption) = 0;
    virtual void SetExportEnabled(bool enabled) = 0;  // cmdExportToAmi
};

// Captions of cmdAmiError.
inline constexpr const char* kFolderCaption = "F&older";
inline constexpr const char* kErrorCaption = "E&rror?";

}  // namespace amibroker

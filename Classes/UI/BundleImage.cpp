// Reading the bundle's pictures (see BundleImage.h).
#include "Classes/UI/BundleImage.h"

#include <filesystem>
#include <system_error>

#include "Classes/VexelAppController.h"
#include "Runtime/Misc/CaptureScreenshot.h"
#include "Runtime/Utilities/LogAssert.h"

// Looks for a named PNG in two folders in turn and returns the first that decodes to a non-empty
// picture.
BundleImage LoadBundleImage(const std::string& name)
{
    BundleImage picture;
    VexelAppController* controller = GetAppControllerPtr();
    if (controller == nullptr)
        return picture;
    for (const std::string& folder : {controller->bundlePath(), controller->dataFolder()})
    {
        // An empty folder would make the path "/name.png", at the file system's root.
        if (folder.empty())
            continue;
        const std::string path = folder + "/" + name + ".png";
        // With an error code the check does not throw; a failed lookup counts as no file.
        std::error_code failure;
        if (!std::filesystem::is_regular_file(path, failure))
            continue;
        std::string error;
        if (ReadPNGFileAsRGBA(path, picture.rgba, picture.width, picture.height, &error) && picture.width > 0 &&
            picture.height > 0)
            return picture;
        if (!error.empty())
            ErrorString(error);
        // Drops whatever a failed read left behind, so the next folder, or the final return,
        // starts from an empty picture.
        picture = BundleImage();
    }
    return picture;
}

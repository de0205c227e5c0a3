#include "backend_module.h"

#include <dlfcn.h>
#include <link.h>

#include <cstdlib>

#include "file_facts.h"
#include "midi_out_backend.h"

namespace {

// TONEWERK_BIN_TO_LIB, from the build: the way from the program folder to the library folder
// in the installed layout, "../lib" on most systems.
constexpr const char* kBinToLib = TONEWERK_BIN_TO_LIB;
constexpr const char* kModuleFolder = "tonewerk";

struct ObjectSearch {
    uintptr_t address;
    std::string path;
    bool found;
};

// Which loaded object (program or shared library) holds `address`. The program itself comes
// first in the list and has no name there, so its path is read from /proc.
int find_object(dl_phdr_info* info, size_t, void* data) {
    auto* search = static_cast<ObjectSearch*>(data);
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        uintptr_t start = info->dlpi_addr + segment.p_vaddr;
        if (segment.p_type == PT_LOAD && search->address >= start && search->address - start < segment.p_memsz) {
            search->path = info->dlpi_name != nullptr ? info->dlpi_name : "";
            search->found = true;
            return 1;
        }
    }
    return 0;
}

// The folder of the program or shared library that this code was linked into.
std::string own_folder() {
    ObjectSearch search{reinterpret_cast<uintptr_t>(&own_folder), "", false};
    dl_iterate_phdr(find_object, &search);
    std::string path = search.path;
    if (!search.found || path.empty()) path = executable_path();
    if (path.empty()) return "";
    if (char* resolved = realpath(path.c_str(), nullptr)) {
        path = resolved;
        std::free(resolved);
    }
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

}  // namespace

std::vector<std::string> backend_module_folders() {
    std::string folder = own_folder();
    if (folder.empty()) return {};
    // Beside the engine library first; then as seen from a program's folder.
    return {folder + "/" + kModuleFolder, folder + "/" + kBinToLib + "/" + kModuleFolder};
}

std::string backend_module_path(const std::vector<std::string>& folders, const std::string& fileName) {
    for (const std::string& folder : folders) {
        std::string path = folder + "/" + fileName;
        if (file_is_regular(path)) return path;
    }
    return "";
}

const MidiOutBackend* backend_module_load(const std::vector<std::string>& folders, const std::string& fileName,
                                          std::string* problem) {
    std::string path = backend_module_path(folders, fileName);
    if (path.empty()) {
        std::string searched;
        for (const std::string& folder : folders) searched += (searched.empty() ? "" : ", ") + folder;
        *problem = fileName + " is not installed (looked in " + (searched.empty() ? "no folder" : searched) + ")";
        return nullptr;
    }
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        const char* reason = dlerror();
        *problem = "cannot load " + path + ": " + (reason != nullptr ? reason : "unknown reason");
        return nullptr;
    }
    auto entry = reinterpret_cast<MidiOutModuleEntry>(dlsym(module, kMidiOutModuleEntry));
    const MidiOutBackend* backend = entry != nullptr ? entry(kMidiOutModuleVersion) : nullptr;
    if (backend == nullptr) {
        *problem = path + (entry == nullptr ? " is not a tonewerk output module"
                                            : " was built for another version of tonewerk");
        dlclose(module);
        return nullptr;
    }
    // Never unloaded: its devices may be open until the process ends.
    return backend;
}

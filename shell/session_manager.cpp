#include "session_manager.h"

#include "document.h"
#include "file_commands.h"
#include "file_facts.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <lo/lo.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

// The session protocol's version that this program speaks, and its error codes.
constexpr int kApiMajor = 1, kApiMinor = 2;
constexpr int kErrorGeneral = -1, kErrorBadProject = -9, kErrorCreateFailed = -10;
// What the program offers beyond opening and saving: it reports unsaved changes.
constexpr const char* kCapabilities = ":dirty:";
constexpr const char* kSongExtension = ".mid";

struct Session {
    lo_server server = nullptr;   // our socket; the manager answers to its port
    lo_address manager = nullptr;
    std::string songPath;         // the session's song, once the manager has opened it
    int toldSaved = -1;           // what the manager last heard: 1 saved, 0 unsaved, -1 nothing
    int quitPipe[2] = {-1, -1};   // SIGTERM's way to the window's thread
};

Session g_session;

void Send(const char* path, lo_message message) {
    lo_send_message_from(g_session.manager, g_session.server, path, message);
    lo_message_free(message);
}

void Reply(const char* to, const std::string& text) {
    lo_message message = lo_message_new();
    lo_message_add_string(message, to);
    lo_message_add_string(message, text.c_str());
    Send("/reply", message);
}

void ReplyError(const char* to, int code, const std::string& text) {
    lo_message message = lo_message_new();
    lo_message_add_string(message, to);
    lo_message_add_int32(message, code);
    lo_message_add_string(message, text.c_str());
    Send("/error", message);
}

// The manager's open: the song of the session, read when it is there, else a new song written
// there at once, so that the session holds it from the start. Failures are told to the user by
// the file commands, and to the manager in the reply.
int OnOpen(const char*, const char*, lo_arg** argv, int, lo_message, void*) {
    const char* kOpen = "/nsm/client/open";
    // liblo's arguments lie wherever the message put them, not aligned as its union.
    const std::string path = std::string(reinterpret_cast<const char*>(argv[0])) + kSongExtension;
    if (file_exists(path)) {
        if (!OpenSongFile(path)) {
            ReplyError(kOpen, kErrorBadProject, "The song could not be read: " + path);
            return 0;
        }
    } else if (!NewSong() || !SaveSongTo(path)) {
        ReplyError(kOpen, kErrorCreateFailed, "The song could not be written: " + path);
        return 0;
    }
    g_session.songPath = path;
    g_session.toldSaved = -1;
    Reply(kOpen, "Song opened");
    return 0;
}

int OnSave(const char*, const char*, lo_arg**, int, lo_message, void*) {
    const char* kSave = "/nsm/client/save";
    if (g_session.songPath.empty()) {
        ReplyError(kSave, kErrorGeneral, "No song is open yet");
    } else if (SaveSongTo(g_session.songPath)) {
        Reply(kSave, "Song saved");
    } else {
        ReplyError(kSave, kErrorGeneral, "The song could not be written: " + g_session.songPath);
    }
    return 0;
}

// Everything else the manager says (its answer to the announce, "session is loaded") needs
// nothing of the program.
int OnOther(const char*, const char*, lo_arg**, int, lo_message, void*) { return 0; }

// liblo reports a broken message to its error handler; there is no one to tell.
void OnOscError(int, const char*, const char*) {}

// After every pass of the event loop: the manager hears whether the song has unsaved changes
// when that changes, whatever changed it (an edit, undo back to the saved state, a save, the
// song the manager opened).
void FollowSavedState(void*) {
    const int saved = g_document.saved ? 1 : 0;
    if (g_session.songPath.empty() || g_session.toldSaved == saved) return;
    g_session.toldSaved = saved;
    Send(saved ? "/nsm/client/is_clean" : "/nsm/client/is_dirty", lo_message_new());
}

void ReadManager(int, void*) {
    if (g_session.server != nullptr) lo_server_recv_noblock(g_session.server, 0);
}

// The manager stops a program with SIGTERM; it has asked for a save first when one was wanted.
void OnTerminate(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(g_session.quitPipe[1], &byte, 1);
}

void QuitWhenTold(int fd, void*) {
    char byte;
    while (read(fd, &byte, 1) == 1) {
    }
    while (Fl_Window* window = Fl::first_window()) window->hide();
}

bool CatchTerminate() {
    if (pipe2(g_session.quitPipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    struct sigaction action {};
    action.sa_handler = OnTerminate;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    Fl::add_fd(g_session.quitPipe[0], FL_READ, QuitWhenTold);
    return true;
}

std::string BaseName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool StartSessionManagement(const std::string& executable) {
    const char* url = std::getenv("NSM_URL");
    if (url == nullptr || *url == '\0' || g_session.server != nullptr) return false;
    lo_address manager = lo_address_new_from_url(url);
    if (manager == nullptr) return false;
    // The manager's address family and protocol; the port is the system's choice.
    lo_server server = lo_server_new_with_proto(nullptr, lo_address_get_protocol(manager), OnOscError);
    if (server == nullptr) {
        lo_address_free(manager);
        return false;
    }
    g_session.server = server;
    g_session.manager = manager;
    lo_server_add_method(server, "/nsm/client/open", "sss", OnOpen, nullptr);
    lo_server_add_method(server, "/nsm/client/save", "", OnSave, nullptr);
    lo_server_add_method(server, nullptr, nullptr, OnOther, nullptr);
    Fl::add_fd(lo_server_get_socket_fd(server), FL_READ, ReadManager);
    Fl::add_check(FollowSavedState);
    CatchTerminate();

    lo_message announce = lo_message_new();
    lo_message_add_string(announce, "tonewerk");
    lo_message_add_string(announce, kCapabilities);
    lo_message_add_string(announce, BaseName(executable).c_str());
    lo_message_add_int32(announce, kApiMajor);
    lo_message_add_int32(announce, kApiMinor);
    lo_message_add_int32(announce, static_cast<int32_t>(getpid()));
    Send("/nsm/server/announce", announce);
    return true;
}

std::string SessionSongPath() { return g_session.songPath; }

void StopSessionManagement() {
    if (g_session.server == nullptr) return;
    Fl::remove_fd(lo_server_get_socket_fd(g_session.server));
    Fl::remove_check(FollowSavedState);
    if (g_session.quitPipe[0] >= 0) {
        Fl::remove_fd(g_session.quitPipe[0]);
        signal(SIGTERM, SIG_DFL);
        close(g_session.quitPipe[0]);
        close(g_session.quitPipe[1]);
    }
    lo_server_free(g_session.server);
    lo_address_free(g_session.manager);
    g_session = Session{};
}

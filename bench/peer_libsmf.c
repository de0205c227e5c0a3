/* The libsmf side of the benchmark, one run per process: loads every file given (smf_load),
 * then saves each loaded song (smf_save) into OUT_DIR, and prints the load and save times and
 * the sizes as key=value lines for peers.sh, which runs it several times and keeps the best.
 *
 * The songs are never deleted: smf_delete removes events one at a time, each removal a linear
 * search of the track's array, so it is quadratic in the track length (still running after ten
 * minutes on the dense song); the process just exits. That also keeps every song in memory to
 * the end, as the engine benchmark does when it measures memory.
 *
 * --no-save skips the saving. Debian's libsmf is built with its self-check on: after writing,
 * smf_save loads the file again, compares it event by event and deletes that copy, so on a big
 * song the deletion above makes saving unusably slow. It also leaves only the reading in the
 * process's peak memory.
 *
 * Usage: peer_libsmf [--no-save] OUT_DIR FILE...
 * libsmf reports problems with broken files through GLib's log; the caller may discard stderr. */
#define _POSIX_C_SOURCE 200809L
#include <smf.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>

static double now_seconds(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (double)ts.tv_sec + (double)ts.tv_nsec * 1e-9;
}

static long long file_size(const char* path) {
    struct stat st;
    return stat(path, &st) == 0 ? (long long)st.st_size : 0;
}

int main(int argc, char** argv) {
    int save_songs = !(argc > 1 && strcmp(argv[1], "--no-save") == 0);
    int first = save_songs ? 1 : 2;
    if (argc < first + 2) {
        fprintf(stderr, "usage: %s [--no-save] OUT_DIR FILE...\n", argv[0]);
        return 2;
    }
    int count = argc - first - 1;
    char** files = argv + first + 1;
    smf_t** songs = calloc((size_t)count, sizeof *songs);
    size_t out_size = strlen(argv[first]) + 32;
    char* out_path = malloc(out_size);
    if (songs == NULL || out_path == NULL) return 1;
    snprintf(out_path, out_size, "%s/libsmf-out.mid", argv[first]);

    long long in_bytes = 0, out_bytes = 0, events = 0;
    int loaded = 0, saved = 0;
    double load = 0, save = 0;
    for (int i = 0; i < count; ++i) {
        in_bytes += file_size(files[i]);
        double t0 = now_seconds();
        songs[i] = smf_load(files[i]);
        load += now_seconds() - t0;
        if (songs[i] == NULL) continue;
        ++loaded;
        for (int t = 1; t <= songs[i]->number_of_tracks; ++t)
            events += smf_get_track_by_number(songs[i], t)->number_of_events;
    }
    for (int i = 0; i < count && save_songs; ++i) {
        if (songs[i] == NULL) continue;
        double t0 = now_seconds();
        int failed = smf_save(songs[i], out_path);
        save += now_seconds() - t0;
        if (!failed) {
            ++saved;
            out_bytes += file_size(out_path);
        }
    }
    remove(out_path);

    printf("files=%d\nloaded=%d\nsaved=%d\nevents=%lld\nin_bytes=%lld\nout_bytes=%lld\n"
           "read_s=%.6f\nwrite_s=%.6f\n",
           count, loaded, saved, events, in_bytes, out_bytes, load, save);
    return 0;
}

/*
 * Defines the two shared state records, starting with their header defaults.
 */
#include "editor_state.h"

EditorState g_editor;
ViewState g_view;

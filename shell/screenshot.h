// Writes what a shown window displays to a PNG file, for the project's documentation.
#pragma once

#include <string>

class Fl_Window;

bool WriteWindowPng(Fl_Window* window, const std::string& path);

// The picture of a saved position: the game picture at the time of saving, kept as a PNG beside the
// freeze file ("<game>.000.png" for slot 1), so freeze files stay exactly as every reader knows them.
// The Load and Save Position menus show it with the date and time the position was saved.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

std::string SlotPicturePath(int slot);
// Writes the current game picture (the pause picture while paused) as the slot's picture.
bool WriteSlotPicture(int slot);

struct SlotPreview {
    bool Saved = false;  // a position is in the slot
    std::string SavedAt; // "2026-12-14 03:55", local time of the freeze file
    int Width = 0, Height = 0;
    std::vector<uint8_t> Rgba; // Width x Height pixels, empty when the slot has no readable picture
};
// What the menu shows for a slot; a missing or damaged picture leaves Rgba empty.
SlotPreview ReadSlotPreview(int slot);
// The date and time of the freeze file at `path` ("" when there is none).
std::string SavedAtText(const std::string& path);
// Decodes a PNG of at most 512 x 512 pixels into RGBA; false for anything else.
bool DecodeSmallPng(const std::vector<uint8_t>& file, int& width, int& height, std::vector<uint8_t>& rgba);

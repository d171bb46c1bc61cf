/*
 * Holds the folder pictures and the program icon as constant rows of characters, wraps each in a
 * TPicture and hands them out by reference. The static_asserts check at compile time that every
 * picture is well formed, that each folder picture has the tree's width and that the icon is
 * square, so a row of the wrong length or a stray letter fails the build instead of drawing
 * wrongly.
 */
#include "ui/pictures.h"

#include <algorithm>

#include "ui/control_table.h"

namespace {

// A folder whose subfolders the tree does not show.
constexpr std::array<std::string_view, kFolderPictureHeight> kClosedFolder = {
    "................",  //
    "..kkkkk.........",  //
    ".kwyyyyk........",  //
    "kwyyyyyykkkkkkk.",  //
    "kwwwwwwwwwwwwwyk",  //
    "kwyyyyyyyyyyyyok",  //
    "kwyyyyyyyyyyyyok",  //
    "kwyyyyyyyyyyyyok",  //
    "kwyyyyyyyyyyyyok",  //
    "kwyyyyyyyyyyyyok",  //
    "kwyyyyyyyyyyyyok",  //
    "kwyyyyyyyyyyyyok",  //
    "kyoooooooooooook",  //
    "kkkkkkkkkkkkkkkk",  //
    "................",  //
};

// Its front flap tipped forward: a folder on the way from the root to the current one.
constexpr std::array<std::string_view, kFolderPictureHeight> kOpenFolder = {
    "................",  //
    "..kkkkk.........",  //
    ".kwyyyyk........",  //
    "kwyyyyyykkkkkk..",  //
    "kwyyyyyyyyyyyyk.",  //
    "kwyyykkkkkkkkkkk",  //
    "kwyykwwwwwwwwwwk",  //
    "kwykwyyyyyyyyyk.",  //
    "kwykyyyyyyyyyyk.",  //
    "kykwyyyyyyyyyk..",  //
    "kykyyyyyyyyyyk..",  //
    "kkwyyyyyyyyyk...",  //
    "kkyyyyyyyyyyk...",  //
    "kkkkkkkkkkkk....",  //
    "................",  //
};

// Open, with a written sheet standing out of it: the folder whose contents are shown.
constexpr std::array<std::string_view, kFolderPictureHeight> kCurrentFolder = {
    "......kkkkkk....",  //
    "..kkkkwwwwwwk...",  //
    ".kwyykwkkkkwk...",  //
    "kwyyykwwwwwwkk..",  //
    "kwyyykwkkkkwwk..",  //
    "kwyyykkkkkkkkkkk",  //
    "kwyykwwwwwwwwwwk",  //
    "kwykwyyyyyyyyyk.",  //
    "kwykyyyyyyyyyyk.",  //
    "kykwyyyyyyyyyk..",  //
    "kykyyyyyyyyyyk..",  //
    "kkwyyyyyyyyyk...",  //
    "kkyyyyyyyyyyk...",  //
    "kkkkkkkkkkkk....",  //
    "................",  //
};

// A folder that a green arrow drops a file set into.
constexpr std::array<std::string_view, 32> kProgramIcon = {
    "................................",  //
    ".............ggggggg............",  //
    ".............gGGGGGg............",  //
    ".............gGGGGGg............",  //
    ".............gGGGGGg............",  //
    ".............gGGGGGg............",  //
    ".............gGGGGGg............",  //
    ".............gGGGGGg............",  //
    ".............gGGGGGg............",  //
    ".............gGGGGGg............",  //
    "..kkkkkkkkkkkgGGGGGg............",  //
    "..kyyyyyggggggGGGGGgggggg.......",  //
    "..kyyyyyygGGGGGGGGGGGGGg........",  //
    ".kkkkkkkkkgGGGGGGGGGGGgkkkkkkkk.",  //
    ".kwwwwwwwwwgGGGGGGGGGgwwwwwwwwk.",  //
    ".kwyyyyyyyygGGGGGGGGgyyyyyyyyok.",  //
    ".kwyyyyyyyyygGGGGGGgyyyyyyyyyok.",  //
    ".kwyyyyyyyyyygGGGGgyyyyyyyyyyok.",  //
    ".kwyyyyyyyyyyygGGgyyyyyyyyyyyok.",  //
    ".kwyyyyyyyyyyyyggyyyyyyyyyyyyok.",  //
    ".kwyyyyyyyyyyyyygyyyyyyyyyyyyok.",  //
    ".kwyyyyyyyyyyyyyyyyyyyyyyyyyyok.",  //
    ".kwyyyyyyyyyyyyyyyyyyyyyyyyyyok.",  //
    ".kwyyyyyyyyyyyyyyyyyyyyyyyyyyok.",  //
    ".kwyyyyyyyyyyyyyyyyyyyyyyyyyyok.",  //
    ".kwyyyyyyyyyyyyyyyyyyyyyyyyyyok.",  //
    ".kwyyyyyyyyyyyyyyyyyyyyyyyyyyok.",  //
    ".kwyyyyyyyyyyyyyyyyyyyyyyyyyyok.",  //
    ".kwyyyyyyyyyyyyyyyyyyyyyyyyyyok.",  //
    ".kwoooooooooooooooooooooooooook.",  //
    ".kkkkkkkkkkkkkkkkkkkkkkkkkkkkkk.",  //
    "................................",  //
};

// In the order of TFolderPicture.
constexpr std::array<TPicture, 3> kFolderPictures = {TPicture(kOpenFolder), TPicture(kCurrentFolder),
                                                     TPicture(kClosedFolder)};
// A namespace-scope constant over a static array, so the reference ProgramIconPicture returns
// stays valid for the program's whole run, although TPicture keeps only a span of the rows.
constexpr TPicture kProgramIconPicture(kProgramIcon);

// std::all_of is constexpr, so this runs while compiling. The width is checked because the arrays'
// type fixes only their height; a folder row of 15 characters, matching the others, would pass
// WellFormed but fail here.
static_assert(std::all_of(kFolderPictures.begin(), kFolderPictures.end(), [](const TPicture& picture) {
  return picture.WellFormed() && picture.Width() == kFolderPictureWidth;
}));
// The icon tool checks SIZE against Width alone and PngFile scales both sides by one factor, so
// only a square picture gives a square file.
static_assert(kProgramIconPicture.WellFormed() &&
              kProgramIconPicture.Width() == kProgramIconPicture.Height());

}  // namespace

const TPicture& FolderPictureOf(TFolderPicture picture) {
  // The enumerator's value is the index: `picture` must be one of TFolderPicture's three
  // enumerators, and their order must match kFolderPictures.
  return kFolderPictures[static_cast<std::size_t>(picture)];
}

const TPicture& ProgramIconPicture() {
  // The same object on every call.
  return kProgramIconPicture;
}

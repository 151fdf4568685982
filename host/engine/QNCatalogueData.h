#pragma once

/** The maker's instrument products as plain data, shared by the catalogue of
    the host and by the build tool that draws the product thumbnails.

    One row per product, in no particular order; the host's catalogue map puts
    them in key order. The thumbnail of row i is the resource "thumb_NN.png"
    with NN the two-digit row index. */
namespace quadrel::catalogue
{
/** One product row. */
struct Entry
{
    const char* productName;  ///< full product name, as the bundle's CFBundleName states it
    const char* shortName;    ///< distinguishing short name
    const char* kind;         ///< the instrument kind that precedes the short name in list names
    const char* description;  ///< one sentence
    const char* bundleStem;   ///< the file name the maker gives the product's bundle, without ".vst"
    int pageId;               ///< number of the product's web page
    int pluginClass;          ///< instrument class, 0 to 8
};

/** The maker's web site; product pages live below it. */
inline constexpr const char* makerSite = "https://www.norvik-instruments.example";

/** The eight two-letter product-family prefixes that begin every bundle name of the maker. */
inline constexpr const char* familyPrefixes[] = { "AZ", "EZ", "MT", "AB", "EB", "CN", "EN", "SL" };

/** Every product of the maker. */
inline constexpr Entry entries[] = {
    { "Norvik Cedar",        "Cedar",      "Acoustic",   "A warm cedar-top steel-string zuvaza with a soft, rounded attack.",               "AZC",  1101, 0 },
    { "Norvik Spruce",       "Spruce",     "Acoustic",   "A bright dreadnought-style zuvaza that cuts through any strummed part.",           "AZS",  1102, 0 },
    { "Norvik Parlor",       "Parlor",     "Acoustic",   "A small-bodied parlor zuvaza with a dry, intimate voice for finger picking.",      "AZP",  1103, 0 },
    { "Norvik Twelve",       "Twelve",     "Acoustic",   "A twelve-string zuvaza with shimmering octave courses.",                           "AZ12", 1104, 0 },
    { "Norvik Amberline",    "Amberline",  "Electric",   "A single-coil electric zuvaza with a glassy clean tone.",                          "EZA",  1201, 1 },
    { "Norvik Hollow",       "Hollow",     "Electric",   "A semi-hollow electric zuvaza with an airy, woody resonance.",                     "EZH",  1202, 1 },
    { "Norvik Sunburst",     "Sunburst",   "Electric",   "A humbucker electric zuvaza voiced for thick rhythm and singing leads.",           "EZS",  1203, 1 },
    { "Norvik Jazzbox",      "Jazzbox",    "Electric",   "An archtop electric zuvaza with flatwound strings and a mellow neck pickup.",      "EZJ",  1204, 1 },
    { "Norvik Iron",         "Iron",       "Metal",      "A high-gain baritone zuvaza recorded for tight palm-muted riffs.",                 "MTI",  1301, 2 },
    { "Norvik Drop",         "Drop",       "Metal",      "A drop-tuned metal zuvaza with aggressive pick attacks and pinch harmonics.",      "MTD",  1302, 2 },
    { "Norvik Seven",        "Seven",      "Metal",      "A seven-string metal zuvaza with a deep low course for modern heavy music.",       "MT7",  1303, 2 },
    { "Norvik Upright",      "Upright",    "Acoustic Bass", "A plucked upright bass with a round thump and natural string noise.",           "ABU",  1401, 3 },
    { "Norvik Arch",         "Arch",       "Acoustic Bass", "An acoustic bass zuvaza with a hollow body and a woody low end.",               "ABA",  1402, 3 },
    { "Norvik Pick",         "Pick",       "Electric Bass", "An electric bass played with a pick for a punchy, defined attack.",             "EBP",  1501, 4 },
    { "Norvik Finger",       "Finger",     "Electric Bass", "A finger-style electric bass with a warm, even tone.",                          "EBF",  1502, 4 },
    { "Norvik Slap",         "Slap",       "Electric Bass", "An electric bass with slap and pop articulations for funk lines.",              "EBS",  1503, 4 },
    { "Norvik Pipa",         "Pipa",       "China",      "A four-string pear-shaped lute with bright tremolo picking.",                      "CNP",  1601, 5 },
    { "Norvik Liuqin",       "Liuqin",     "China",      "A small high-pitched lute with a crisp, ringing tone.",                            "CNL",  1602, 5 },
    { "Norvik Ruan",         "Ruan",       "China",      "A round-bodied moon lute with a mellow, deep resonance.",                          "CNR",  1603, 5 },
    { "Norvik Oud",          "Oud",        "Ethno",      "A fretless short-neck lute with a dark, earthy voice.",                            "ENO",  1701, 6 },
    { "Norvik Saz",          "Saz",        "Ethno",      "A long-necked folk lute with a metallic, buzzing sparkle.",                        "ENS",  1702, 6 },
    { "Norvik Bouzouki",     "Bouzouki",   "Ethno",      "A paired-course bouzouki with a bright, chiming attack.",                          "ENB",  1703, 6 },
    { "Norvik Sitar",        "Sitar",      "Ethno",      "A sitar with sympathetic strings and expressive meend bends.",                     "ENT",  1704, 6 },
    { "Norvik Resonator",    "Resonator",  "Slide",      "A metal-bodied resonator zuvaza played with a glass slide.",                       "SLR",  1801, 7 },
    { "Norvik Lap Steel",    "Lap Steel",  "Slide",      "A lap steel with a smooth, vocal glide between notes.",                            "SLL",  1802, 7 },
    { "Norvik Bottleneck",   "Bottleneck", "Slide",      "An open-tuned acoustic zuvaza played bottleneck style for the blues.",             "SLB",  1803, 7 },
    { "Norvik Nylon Free",   "Nylon",      "Free",       "A free nylon-string zuvaza for sketching ideas.",                                  "AZF",  1901, 8 },
    { "Norvik Bass Free",    "Bass",       "Free",       "A free finger-style electric bass for sketching bass lines.",                      "EBX",  1902, 8 },
};

/** The number of products. */
inline constexpr int numEntries = (int) (sizeof (entries) / sizeof (entries[0]));
} // namespace quadrel::catalogue

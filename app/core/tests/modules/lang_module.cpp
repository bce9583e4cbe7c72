// A resource module for the language tests: the display names of the
// languages and the load-error texts, in a table of its own.
#include <plat/module.h>
#include <plat/resource.h>

namespace {

const plat::res::String kStrings[] = {
    {1100, "Load error"},          {1102, "Class 1 text"},        {1103, "File missing text"},
    {5000, "Nederlands"},          {5001, "Francais"},            {5002, "Espanol"},
    {5003, "Italiano"},            {5004, "English"},             {5005, "Dansk"},
    {5006, "Svenska"},             {5007, "Norsk"},               {5008, "Deutsch"},
    {5009, "Nihongo"},             {5010, "Hangul"},              {5011, "Zhongwen"},
    {5012, "Taiwanese"},           {5013, "Portugues"},           {5014, "Suomi"},
};

}  // namespace

extern "C" const plat::res::Table vardo_resource_table = {
    kStrings, sizeof kStrings / sizeof kStrings[0], nullptr, 0, nullptr, 0, nullptr, 0,
    nullptr, 0, nullptr, 0, nullptr};

VARDO_MODULE_NO_EXPORTS(nullptr, nullptr)

// Word lists from which the capture generator builds its people, messages and recipes. None of
// these may begin a line with a recipe header or terminator, or hold "Recipe Ex".
#pragma once

#include <string_view>

namespace recipesort::bench {

// Fixed tables of text for a generator to draw from, holding no logic of their own. Some entries
// are finished strings, such as surnames and taglines; others are templates whose names in braces
// must be replaced with words before the text is written. Each array takes its length from its
// initializer, so adding an entry changes no separate count, but inserting one shifts the index of
// every entry after it. The views point at string literals, so they stay valid for the whole run.
// Words and templates must fit together in grammar, since articles and punctuation stand in one or
// the other.
inline constexpr std::string_view kFirstNames[] = {
    "Alice", "Doris", "Harold", "Marge",  "Walter", "Edna",  "Frank", "Louise", "Gus",
    "Irene", "Betty", "Carl",   "Nora",   "Ruth",   "Stan",  "Vera",  "Milton", "June",
    "Opal",  "Hank",  "Della",  "Lyle",   "Pearl",  "Otis",  "Wanda", "Clyde",  "Faye",
    "Roy",   "Mabel", "Elmer",  "Gladys", "Ned",    "Hazel", "Floyd", "Trudy",  "Vince"};

// No surname here is longer than 9 letters and no first name longer than 6, so a full name with
// one blank takes at most 6 + 1 + 9 = 16 bytes. The 36 first names and 24 surnames allow 864
// different pairs.
inline constexpr std::string_view kLastNames[] = {
    "Baker",    "Fenwick", "Ostrow",    "Lindqvist", "Tabor",   "Kettering", "Marsh", "Pruitt",
    "Calloway", "Dunmore", "Weatherby", "Haskins",   "Quarles", "Renfro",    "Sauer", "Tolliver",
    "Upham",    "Varga",   "Whitlock",  "Yancey",    "Zeller",  "Abernathy", "Birch", "Crowder"};

// Every entry already has the form that WordCapitals gives: "Old-Fashioned" keeps its second
// capital because "-" starts a new word there, and "Aunt Bea's" keeps its small "s" because an
// apostrophe does not. An entry such as "Brown butter" would come back from that transformation
// changed.
inline constexpr std::string_view kTitleOpenings[] = {
    "Smoky",      "Spicy",      "Lemony",        "Creamy",      "Crusty",      "Golden",
    "Rustic",     "Hearty",     "Quick",         "Easy",        "Baked",       "Grilled",
    "Roasted",    "Stuffed",    "Glazed",        "Honey",       "Garlic",      "Country",
    "Summer",     "Winter",     "Farmhouse",     "Skillet",     "Slow-Cooker", "Old-Fashioned",
    "Tangy",      "Aunt Bea's", "Church Supper", "Sunday",      "Peppery",     "Brown Butter",
    "Buttermilk", "Maple",      "Herbed",        "Five-Minute", "Midnight",    "Picnic"};

// Entries may hold a blank, as "Sweet Potato" and "Split Pea" do, so the words of a finished title
// can't be counted to tell its parts apart.
inline constexpr std::string_view kTitleMains[] = {
    "Lentil",       "Chicken",  "Pork",      "Beef",    "Potato",   "Pumpkin",   "Apple",
    "Carrot",       "Mushroom", "Salmon",    "Shrimp",  "Turkey",   "Bean",      "Corn",
    "Cabbage",      "Rhubarb",  "Peach",     "Oatmeal", "Zucchini", "Spinach",   "Barley",
    "Onion",        "Cheddar",  "Pecan",     "Walnut",  "Cherry",   "Cranberry", "Ham",
    "Sweet Potato", "Tomato",   "Split Pea", "Lamb"};

// "Skillet" is also a title opening and "Supper" ends the opening "Church Supper", so a title can
// repeat a word, as in "Skillet Pork Skillet". The longest entries of the four title lists have
// 13, 12, 9 and 11 bytes, so one of each, joined by single blanks, makes at most 48.
inline constexpr std::string_view kTitleDishes[] = {
    "Soup",    "Stew",     "Casserole", "Pie",       "Bread",   "Muffins",  "Salad",   "Chowder",
    "Cake",    "Cookies",  "Bake",      "Loaf",      "Pudding", "Fritters", "Chili",   "Pancakes",
    "Cobbler", "Relish",   "Supper",    "Dumplings", "Tart",    "Crisp",    "Gratin",  "Hash",
    "Pilaf",   "Biscuits", "Bars",      "Pot Roast", "Slaw",    "Skillet",  "Noodles", "Squares"};

// Not all of these survive a change of letter case. WordCapitals leaves "(Low-Fat)" alone, since
// "(" and "-" both start a word, but turns "with Herbs" into "With Herbs", "for Two" into "For
// Two" and "II" into "Ii". A comparison of a generated title with a converted one has to allow for
// that.
inline constexpr std::string_view kTitleEndings[] = {
    "(Easy)", "(Low-Fat)", "with Herbs", "for Two", "II", "(Microwave)", "Deluxe", "(Quick)"};

// No entry holds a blank, so a list of these joined by blanks can be split again without cutting a
// category in two; the two-word ones stand in their own list below. "Low-fat" tells the letter
// cases apart: FirstCapital keeps it, while WordCapitals gives "Low-Fat".
inline constexpr std::string_view kCategories[] = {
    "Soups",      "Stews",      "Breads",    "Desserts", "Poultry",    "Beef",     "Pork",
    "Seafood",    "Vegetables", "Salads",    "Cakes",    "Cookies",    "Pies",     "Casseroles",
    "Appetizers", "Beverages",  "Breakfast", "Low-fat",  "Vegetarian", "Canning",  "Sauces",
    "Holiday",    "Microwave",  "Grains",    "Snacks",   "Potluck",    "Crockpot", "Fruits"};

// Categories that some writers put first, two words with one blank between them.
inline constexpr std::string_view kLeadingCategories[] = {"Main dish", "Side dish", "Meat loaf",
                                                          "Ground beef"};

// The empty last entry stands for an ingredient without a quantity, so a line built from this list
// may have no number at all. Mixed numbers hold a blank of their own: "1 1/2" is one amount of 5
// bytes, the longest here, and splitting at the first blank would leave "1" and "1/2".
inline constexpr std::string_view kAmounts[] = {"1",     "2",     "3",   "4",   "6",   "8",
                                                "12",    "1/2",   "1/4", "3/4", "1/3", "2/3",
                                                "1 1/2", "2 1/2", "1/8", ""};

// A unit as the two-letter column of Meal-Master-like layouts writes it, and in words.
struct Unit {
  // At most two bytes, but "c" has one and the last but one entry of kUnits has none, so a fixed
  // column needs padding.
  std::string_view short_form;
  // Empty where the words would name no unit, as for "ea". Joining amount, unit and ingredient
  // with a blank between each would then leave two blanks in a row: "2", "" and "eggs, beaten"
  // give "2  eggs, beaten".
  std::string_view long_form;
};

// The short form is not a key: "c" stands for "cups" in the first entry and "cup" in the last, so
// a long form can't be recovered from it with certainty. The pair of two empty strings is a real
// choice, an ingredient that is counted or has no unit.
inline constexpr Unit kUnits[] = {{"c", "cups"},    {"ts", "teaspoon"}, {"tb", "tablespoons"},
                                  {"lb", "pounds"}, {"oz", "ounces"},   {"pk", "package"},
                                  {"cn", "can"},    {"ea", ""},         {"md", "medium"},
                                  {"lg", "large"},  {"sm", "small"},    {"pn", "pinch"},
                                  {"qt", "quarts"}, {"pt", "pint"},     {"", ""},
                                  {"c", "cup"}};

// Where an entry has a comma, the food stands before it and the preparation after it, as in
// "onion, chopped"; no entry has more than one. The longest, "potatoes, peeled and cubed", has 26
// bytes. All are in small letters because the templates place {i} inside a sentence, never at its
// start.
inline constexpr std::string_view kIngredients[] = {"flour",
                                                    "sugar",
                                                    "brown sugar, packed",
                                                    "butter, softened",
                                                    "eggs, beaten",
                                                    "milk",
                                                    "salt",
                                                    "black pepper",
                                                    "onion, chopped",
                                                    "garlic cloves, minced",
                                                    "celery ribs, sliced",
                                                    "carrots, diced",
                                                    "chicken broth",
                                                    "water",
                                                    "vegetable oil",
                                                    "baking powder",
                                                    "baking soda",
                                                    "vanilla",
                                                    "ground cinnamon",
                                                    "nutmeg",
                                                    "tomatoes, crushed",
                                                    "dried lentils",
                                                    "long-grain rice",
                                                    "cheddar cheese, grated",
                                                    "sour cream",
                                                    "parsley, chopped",
                                                    "lemon juice",
                                                    "honey",
                                                    "cornstarch",
                                                    "bay leaf",
                                                    "dried thyme",
                                                    "paprika",
                                                    "potatoes, peeled and cubed",
                                                    "ground beef",
                                                    "chicken thighs",
                                                    "green pepper, diced",
                                                    "mushrooms, sliced",
                                                    "walnuts, chopped",
                                                    "raisins",
                                                    "rolled oats",
                                                    "cream cheese",
                                                    "buttermilk",
                                                    "molasses",
                                                    "dry mustard",
                                                    "cider vinegar",
                                                    "shortening",
                                                    "pecans, toasted",
                                                    "canned pumpkin",
                                                    "frozen peas",
                                                    "egg noodles",
                                                    "smoked ham, cubed",
                                                    "cabbage, shredded",
                                                    "apples, cored and sliced",
                                                    "rhubarb, cut up",
                                                    "peaches, sliced",
                                                    "evaporated milk"};

// Without an article, because the steps supply the words before it: "Pour into a greased {p}." and
// "Spoon the mixture into the prepared {p}." An entry such as "a loaf pan" would give "a greased a
// loaf pan".
inline constexpr std::string_view kPans[] = {"9x13-inch pan",     "loaf pan",    "pie plate",
                                             "2-quart casserole", "muffin tin",  "skillet",
                                             "8-inch square pan", "baking sheet"};

// Unlike the pans, these bring their own article where they need one, because "Serve hot with
// {s}." has none: it becomes "Serve hot with a green salad." or "Serve hot with rice."
inline constexpr std::string_view kSides[] = {
    "crusty bread",    "a green salad", "hot biscuits",     "rice",
    "mashed potatoes", "corn bread",    "buttered noodles", "a dollop of sour cream"};

// Steps of the directions; {i} and {j} stand for ingredients, {n} for a number, {t} for an oven
// temperature, {p} for a pan and {s} for a side dish.
inline constexpr std::string_view kDirectionSteps[] = {
    "Heat the {i} in a heavy pan over medium heat.",
    "Add the {i} and cook, stirring often, for {n} minutes.",
    "Stir in the {i} and bring to a simmer.",
    "Combine the {i} and the {j} in a large bowl.",
    "Whisk in the {i} until smooth.",
    "Fold in the {i} gently; do not overmix.",
    "Season with salt and pepper to taste.",
    "Pour into a greased {p}.",
    "Bake at {t} for {n} minutes, or until golden on top.",
    "Let stand {n} minutes before serving.",
    "Cover and chill at least {n} hours.",
    "Simmer, covered, for {n} minutes, stirring now and then.",
    "Serve hot with {s}.",
    "Top with the {i} and serve at once.",
    "Cut into squares when cool.",
    "Spoon the mixture into the prepared {p}.",
    "Drain well and set aside.",
    "Beat the {i} and the {j} together until light and fluffy.",
    "Sift the {i} with the {j} and add to the first mixture.",
    "Reduce the heat and cook {n} minutes longer.",
    "Taste and add more {i} if you like.",
    "Freezes well for up to {n} weeks."};

// Singular and without "my", which the chatter templates write themselves, once in small letters
// within a sentence and once as "My" at its start.
inline constexpr std::string_view kRelatives[] = {"mother", "grandmother", "husband", "wife",
                                                  "sister", "neighbor",    "son",     "aunt"};

// The templates put only "on" or "all" before {day}, so "the holidays" has to carry its own
// article.
inline constexpr std::string_view kDays[] = {"Sunday",  "Saturday", "Tuesday", "Thanksgiving",
                                             "weekend", "Friday",   "Easter",  "the holidays"};

// Singular, to follow "every" in the chatter: "My aunt used to make this every fall."
inline constexpr std::string_view kSeasons[] = {"fall", "winter", "summer", "spring", "Christmas"};

// Sentences of chatter; {title}, {dish}, {i}, {relative}, {day}, {season} and {name} are filled in.
inline constexpr std::string_view kChatter[] = {
    "Here is the {title} recipe I promised you last week.",
    "Thanks for posting the {title}; my {relative} loved it.",
    "I tried this on {day} and it was a hit with the whole family.",
    "Does anyone have a good recipe for {dish} that doesn't use {i}?",
    "We had a potluck after choir practice and I brought the {dish}.",
    "My {relative} used to make this every {season}.",
    "I cut the {i} in half and nobody noticed.",
    "Can't wait to try it this weekend.",
    "The snow kept us home all {day}, so I did a lot of baking.",
    "If you double it, use a bigger pan or it will run over.",
    "Anybody know where to find {i} in a small town?",
    "Sorry it took so long to get back to you, the board was down for two days.",
    "I've been reading this echo for months and finally decided to post.",
    "Hope this is what you were looking for.",
    "Let me know how it turns out!",
    "{name} asked for this one a while back, so here it is for everybody.",
    "It is even better the next day, if there is any left.",
    "I use a food processor for the chopping, saves a lot of time.",
    "Our sysop says the new modem is working fine now, so expect more uploads.",
    "Mine came out a little dry, so next time I will add more {i}.",
    "Has anyone tried this with {i} instead?",
    "We are having {dish} for supper tonight, and the kids can't wait.",
    "Glad to see some new faces in here.",
    "That sounds wonderful, I'll add it to my collection."};

// "Hello everyone," has no {name}, so filling in a greeting must accept a template with nothing to
// replace. In "{name}," the name begins the line, which puts the names themselves under the rule
// about how a line may begin.
inline constexpr std::string_view kGreetings[] = {"Hi {name},", "Dear {name},", "{name},",
                                                  "Hi again, {name}!", "Hello everyone,"};

// Each brings its own final punctuation, a comma or, for "Enjoy!", an exclamation mark, so none is
// to be added before the signature.
inline constexpr std::string_view kClosings[] = {"Take care,",   "Happy cooking,", "Enjoy!",
                                                 "Bye for now,", "Cheers,",        "Later,"};

// Finished text with nothing to fill in, at most 20 bytes long. "Recipes wanted" keeps the rule on
// "Recipe Ex" because an "s" follows "Recipe".
inline constexpr std::string_view kSubjects[] = {
    "Recipes wanted", "Potluck ideas",  "Holiday baking",   "Quick suppers",
    "Your request",   "Canning season", "Kitchen disaster", "Old family favorites"};

// These hold no braces and need no filling in. The longest has 45 bytes, and an entry may hold two
// sentences, so a full stop does not mark its end.
inline constexpr std::string_view kTaglines[] = {"Never trust a skinny cook.",
                                                 "A balanced diet is a cookie in each hand.",
                                                 "I'd cook more, but the smoke alarm complains.",
                                                 "Life is uncertain. Eat dessert first.",
                                                 "Kitchen closed. This chick has had it.",
                                                 "Calories don't count on weekends.",
                                                 "My other pan is in the sink."};

// Name and version form one string, with the version after the last blank; the name may hold
// blanks too, as in "OffLine Scribe 2.0".
inline constexpr std::string_view kMailers[] = {
    "QuickMail/DOS 2.31", "PostMaster Pro 1.4", "ReplyWiz 3.0",  "EchoPad 1.12",
    "OffLine Scribe 2.0", "ByteReader 4.21",    "NodeNote+ 1.5", "TossIt 0.99"};

// Some names already end in "BBS", so text around them should not add it. "Crumbs & Company"
// brings in a byte that is neither a letter nor a blank.
inline constexpr std::string_view kBoards[] = {
    "The Spice Rack BBS", "Kitchen Table Online", "Midnight Oven",    "Cast Iron Corner",
    "Pantry Shelf BBS",   "The Herb Garden",      "Slow Simmer Node", "Crumbs & Company"};

// The three lines that follow a Vittles header, before the recipe's name.
inline constexpr std::string_view kVittlesVersions[] = {"3.01", "3.10", "2.50"};

}  // namespace recipesort::bench

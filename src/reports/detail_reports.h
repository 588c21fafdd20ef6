// The detail reports of one card set, the current work file: the checklist
// (every card with the copies held), the inventory (only the cards held), the
// missing cards with what they would cost, and the held copies priced for sale.
// Each loads the set's cards itself and writes through the report channel.
#pragma once

#include <cstdint>
#include <string>

constexpr int kChecklist = 1;
constexpr int kInventory = 2;

// Checklist (kind 1) or inventory (kind 2) with grand totals of copies and value.
void detail_report(int kind);
// The cards without a copy: their mint, excellent and good values.
void missing_cards_report();
// Every held condition of every card at PCTVAL percent of its value, when that
// price reaches FSDOLLARS. ask_selling_price has been run by the caller.
void cards_for_sale_report();

// The selling price of one copy in cents, rounded to a whole cent (a half
// upward): `percent` of base * condition factor, exactly.
int64_t selling_price_cents(int64_t base_cents, int condition, int percent);
// The minimum price FSDOLLARS holds, in whole cents.
int64_t minimum_price_cents(float dollars);
// True when a copy at this price belongs in the cards-for-sale report.
bool offered_for_sale(int64_t price_cents, int64_t minimum_cents);

// A report title centred in 80 columns (the odd blank on the right); a title
// of 80 characters or more gives an empty line.
std::string centred_title(const std::string& text);

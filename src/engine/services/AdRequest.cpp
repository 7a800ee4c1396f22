/*
 * Fills in an ad request one call at a time, each setter writing to the builder's own request_ and
 * returning the builder so that calls chain.
 */
#include "platform/ads.h"

namespace engine {

// Appends without looking for duplicates, as keywords and extras do; for gender, birthday and the
// child tag the last call wins.
AdRequestBuilder& AdRequestBuilder::addTestDevice(std::string id) {
    request_.testDevices.push_back(std::move(id));
    return *this;
}
AdRequestBuilder& AdRequestBuilder::addKeyword(std::string keyword) {
    request_.keywords.push_back(std::move(keyword));
    return *this;
}
AdRequestBuilder& AdRequestBuilder::setGender(AdGender gender) {
    request_.gender = gender;
    return *this;
}
AdRequestBuilder& AdRequestBuilder::setBirthday(int year, int month, int day) {
    request_.birthYear = year;
    request_.birthMonth = month;
    request_.birthDay = day;
    return *this;
}
AdRequestBuilder& AdRequestBuilder::tagForChildDirectedTreatment(bool tagged) {
    request_.childDirected = tagged;
    return *this;
}
AdRequestBuilder& AdRequestBuilder::addExtra(std::string key, std::string value) {
    request_.extras.emplace_back(std::move(key), std::move(value));
    return *this;
}

}  // namespace engine

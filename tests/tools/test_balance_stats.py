"""The balance report's intervals against published values: a wrong rank or a slipped formula
would make every figure on the page and every target check lie about its certainty."""
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import balance_stats as bs  # noqa: E402


class Intervals(unittest.TestCase):
    def test_median_ranks_match_the_binomial_tables(self):
        # The ranks of the order statistics bounding a median at >= 95 %, as the usual tables give.
        for n, ranks in [(5, None), (6, (1, 6)), (10, (2, 9)), (20, (6, 15)), (30, (10, 21)), (50, (18, 33)),
                         (100, (40, 61))]:
            self.assertEqual(bs.median_ranks(n), ranks, n)

    def test_median_interval_reads_those_order_statistics(self):
        f = bs.median_figure([float(v) for v in range(30, 0, -1)])
        self.assertEqual((f.value, f.lo, f.hi, f.n), (15.5, 10.0, 21.0, 30))
        self.assertIsNone(bs.median_figure([1.0, 2.0]).lo)

    def test_wilson_matches_known_values(self):
        for hits, n, lo, hi in [(0, 30, 0.0, 0.1135), (15, 30, 0.3315, 0.6685), (30, 30, 0.8865, 1.0),
                                (1, 1, 0.2065, 1.0)]:
            f = bs.wilson(hits, n)
            self.assertAlmostEqual(f.lo, lo, places=3, msg=(hits, n))
            self.assertAlmostEqual(f.hi, hi, places=3, msg=(hits, n))
        self.assertFalse(bs.wilson(0, 0).defined())

    def test_level_up_gaps_go_to_the_minute_they_end_in(self):
        run = {"levelups": [25.0, 50.0, 61.0, 61.2, 130.0]}
        self.assertEqual(bs.levelup_gaps(run), [(0, 25.0), (0, 25.0), (1, 11.0), (1, 61.2 - 61.0), (2, 130.0 - 61.2)])


if __name__ == "__main__":
    unittest.main()

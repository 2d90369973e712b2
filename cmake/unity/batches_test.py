#!/usr/bin/env python3
"""The unity batches file_local_names.batches() makes: no two sources of a
batch share a file-local name, no target has more than the batch size of a
batch's sources, a source several targets of one folder compile has one
batch."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from file_local_names import batches, file_local_names  # noqa: E402


def run(targets, size, names):
    grouped, _ = batches(targets, size, lambda src: set(names.get(src, ())))
    return grouped


class Batches(unittest.TestCase):
    def test_cases(self):
        cases = [
            # (what, targets, size, names of the sources, expected batch of each grouped source)
            ('room: batches of at most the size', [('t', 'd', list('abcdefghij'))], 4, {},
             {'a': 't_0', 'b': 't_0', 'c': 't_0', 'd': 't_0', 'e': 't_1', 'f': 't_1', 'g': 't_1',
              'h': 't_1', 'i': 't_2', 'j': 't_2'}),
            ('a clash goes to the next batch, a later source to the first with room',
             [('t', 'd', ['a', 'b', 'c', 'e'])], 8, {'a': ['kPi'], 'b': ['kPi'], 'e': ['Tol']},
             {'a': 't_0', 'c': 't_0', 'e': 't_0'}),
            ('a clash and a full batch both open the next', [('t', 'd', ['a', 'b', 'f', 'c', 'e'])], 3,
             {'a': ['x'], 'c': ['x']}, {'a': 't_0', 'b': 't_0', 'f': 't_0', 'c': 't_1', 'e': 't_1'}),
            ('sources that all clash are each alone', [('t', 'd', ['a', 'b', 'c'])], 8,
             {'a': ['kTemplate'], 'b': ['kTemplate'], 'c': ['kTemplate']}, {}),
            ('a single source is no batch', [('t', 'd', ['a'])], 8, {}, {}),
        ]
        for what, targets, size, names, want in cases:
            with self.subTest(what):
                got = {src: name for (_, src), name in run(targets, size, names).items()}
                self.assertEqual(got, want)

    def test_a_source_several_targets_share_has_one_batch_they_join(self):
        # A replay main r in every target of the folder: each target's own
        # source joins r's batch, while there is room in that target (2 here).
        targets = [('f1', 'd', ['x1', 'r']), ('f2', 'd', ['x2', 'r']), ('f3', 'd', ['x3', 'y3', 'r'])]
        got = run(targets, 2, {})
        self.assertEqual(got, {('d', 'x1'): 'f1_0', ('d', 'r'): 'f1_0', ('d', 'x2'): 'f1_0', ('d', 'x3'): 'f1_0'})

    def test_a_batch_stays_free_of_clashes_across_the_folder(self):
        # a and c clash; in u, where a is not, c still may not join the batch
        # of a and b (a target with a and c would see the clash), e may.
        # Another folder's batches are its own: there c joins b.
        names = {'a': ['p'], 'b': [], 'c': ['p'], 'e': []}
        got = run([('t', 'd', ['a', 'b']), ('u', 'd', ['b', 'c', 'e']), ('v', 'other', ['b', 'c'])], 8, names)
        self.assertEqual(got, {('d', 'a'): 't_0', ('d', 'b'): 't_0', ('d', 'e'): 't_0',
                               ('other', 'b'): 'v_0', ('other', 'c'): 'v_0'})

    def test_the_names_the_scan_sees(self):
        text = '''
#define LOCAL_MACRO 1
namespace {
const double kPi = 3.14159;
int Tol() { return 1; }
}  // namespace
static void Helper() {}
namespace tsl {
void Exported() {}
}
'''
        names = file_local_names(text)
        for name in ('#LOCAL_MACRO', 'kPi', 'Tol', 'Helper'):
            self.assertIn(name, names)
        self.assertNotIn('Exported', names)


if __name__ == '__main__':
    unittest.main()
